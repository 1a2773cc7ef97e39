/*
 * Stores the text as QString and as UTF-8 bytes, so what() can return a pointer valid while the
 * exception lives.
 */
#include "PakumoError.h"

EPakumoError::EPakumoError(const QString &text)
    : FText(text)
    , FUtf8(text.toUtf8())
{}

const char *EPakumoError::what() const noexcept
{
    return FUtf8.constData();
}

const char *EPakumoAbort::what() const noexcept
{
    return "Operation aborted";
}
