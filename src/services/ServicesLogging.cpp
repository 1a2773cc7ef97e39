/*
 * Defines the lcServices logging category, named pakumo.services.
 */
#include "ServicesLogging.h"

Q_LOGGING_CATEGORY(lcServices, "pakumo.services")
