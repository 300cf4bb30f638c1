#include "com/ClassRegistry.h"
