#include "SearchDialogs.h"
