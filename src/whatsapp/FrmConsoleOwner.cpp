/*
 * Constructor and destructor only pass AOwner to QObject, which makes it the parent that deletes
 * this object.
 */
#include "whatsapp/FrmConsoleOwner.h"

TFrmConsoleOwner::TFrmConsoleOwner(QObject *AOwner)
    : QObject(AOwner)
{}

TFrmConsoleOwner::~TFrmConsoleOwner() = default;
