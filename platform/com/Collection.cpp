#include "com/Collection.h"
#include "com/Dispatchable.h"
#include "com/Event.h"
