#include "routing/forms/window.h"
