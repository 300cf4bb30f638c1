#include "com/Variant.h"
