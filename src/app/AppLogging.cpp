/*
 * Defines the lcApp logging category that the application's warnings are written under.
 */
#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "pakumo.app")
