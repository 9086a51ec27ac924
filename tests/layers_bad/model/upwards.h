#include "routing/uRoute.h"
