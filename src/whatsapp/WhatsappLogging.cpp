/*
 * Defines the lcWhatsapp Qt logging category, named pakumo.whatsapp.
 */
#include "WhatsappLogging.h"

Q_LOGGING_CATEGORY(lcWhatsapp, "pakumo.whatsapp")
