#include "com/Date.h"
