#include "com/Strings.h"
