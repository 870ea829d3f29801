// A check that takes the fan's class instead of the door's interface.
#include "Fan.h"
#include "ShellDoor.h"
