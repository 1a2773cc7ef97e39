/*
 * Keeps one settings value in a function-local static, created on first use and shared by the
 * getter, the setter and the override.
 */
#include "GeoSettings.h"

namespace {

TGeoSettings &Current()
{
    static TGeoSettings settings;
    return settings;
}

} // namespace

const TGeoSettings &GeoSettings()
{
    return Current();
}

void SetGeoSettings(const TGeoSettings &settings)
{
    Current() = settings;
}

TGeoSettingsOverride::TGeoSettingsOverride(const TGeoSettings &settings)
    : FSaved(Current())
{
    Current() = settings;
}

TGeoSettingsOverride::~TGeoSettingsOverride()
{
    Current() = FSaved;
}
