#pragma once

#include "ScenarioPlayer.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>

// The transcript's lines: one JSON object per line, keys in a fixed order.
QByteArray TranscriptLine(const TReply &reply);

// The highest `rota` key so far (0 when the table is empty).
qint64 LastRota(const QSqlDatabase &erp);
// {"rota": {...every column...}} for each row with a key above after, in key order: numbers as JSON
// numbers, NULL as null, dates and times as text. Raises std::runtime_error when the query fails.
QList<QByteArray> RotaLines(const QSqlDatabase &erp, qint64 after);
