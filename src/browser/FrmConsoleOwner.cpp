/*
 * Default owner behaviour: PageReloading does nothing, and a reload is allowed unless a set
 * MayReloadNow refuses it.
 */
#include "browser/FrmConsoleOwner.h"

TFrmConsoleOwner::TFrmConsoleOwner(QObject *AOwner)
    : QObject(AOwner)
{}

TFrmConsoleOwner::~TFrmConsoleOwner() = default;

void TFrmConsoleOwner::PageReloading(const QString &) {}

bool TFrmConsoleOwner::ReloadAllowed() const
{
    return !MayReloadNow || MayReloadNow();
}
