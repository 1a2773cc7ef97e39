#pragma once

#include <QString>

// Where the geographic services are reached and how long a caller waits for them.
struct TGeoSettings final
{
    // Base address of the Google Maps web services.
    QString GoogleMapsUrl = QStringLiteral("https://maps.googleapis.com");
    // Longest wait for a whole reply, connection included.
    int AddressSearchTimeoutMs = 15000;
    int GoogleTimeoutMs = 30000;
};

// The process-wide settings. Change them only while no request is running: at start-up or in a test.
const TGeoSettings &GeoSettings();
void SetGeoSettings(const TGeoSettings &settings);

// Replaces the process-wide settings for its lifetime (tests).
class TGeoSettingsOverride final
{
public:
    explicit TGeoSettingsOverride(const TGeoSettings &settings);
    ~TGeoSettingsOverride();
    TGeoSettingsOverride(const TGeoSettingsOverride &) = delete;
    TGeoSettingsOverride &operator=(const TGeoSettingsOverride &) = delete;

private:
    TGeoSettings FSaved;
};
