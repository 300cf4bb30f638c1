#include "com/Dispatchable.h"
