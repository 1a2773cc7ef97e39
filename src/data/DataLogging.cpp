/*
 * Defines the "pakumo.data" logging category for the data module.
 */
#include "DataLogging.h"

Q_LOGGING_CATEGORY(lcData, "pakumo.data")
