/*
 * Defines the robot's Qt logging category, so log filtering can target "pakumo.bot".
 */
#include "BotLogging.h"

Q_LOGGING_CATEGORY(lcBot, "pakumo.bot")
