#include "com/Conversions.h"
