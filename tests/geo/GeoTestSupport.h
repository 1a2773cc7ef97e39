#pragma once

#include "support/HttpStub.h"

#include <QByteArray>
#include <QString>

namespace pakumo::test {

// A file of tests/geo/data.
QByteArray geoTestData(const QString &name);

// An address on loopback where nothing listens.
QString closedLoopbackAddress();

} // namespace pakumo::test
