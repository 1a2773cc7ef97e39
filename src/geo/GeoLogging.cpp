/*
 * Defines the lcGeo logging category, named pakumo.geo, for the geographic code's warnings.
 */
#include "GeoLogging.h"

Q_LOGGING_CATEGORY(lcGeo, "pakumo.geo")
