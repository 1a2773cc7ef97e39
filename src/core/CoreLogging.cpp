/*
 * Defines the core logging category, named "pakumo.core", for this program's code.
 */
#include "CoreLogging.h"

Q_LOGGING_CATEGORY(lcCore, "pakumo.core")
