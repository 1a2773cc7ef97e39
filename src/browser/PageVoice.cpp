#include "browser/PageVoice.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// 192 bits from the system's random source.
constexpr int kKeyBytes = 24;
constexpr qint64 kReportEveryMs = 60000;

// Defined before the page's own code can touch the console, and not writable nor configurable, so
// the page can neither replace it nor see what it is called with. It makes writers only: whoever
// calls it without the key gets a writer whose lines nobody takes.
const QString kMakerScript = uR"JS((function () {
  'use strict';
  var base = console;
  var names = ['log', 'info', 'warn', 'error', 'debug'];
  var engine = {};
  for (var i = 0; i < names.length; i++) engine[names[i]] = base[names[i]];
  var create = Object.create, freeze = Object.freeze, define = Object.defineProperty;
  function writer(key, write) {
    return function () {
      var text = '';
      for (var k = 0; k < arguments.length; k++) text += (k ? ' ' : '') + arguments[k];
      write(key + text);
    };
  }
  function make(key) {
    key = '' + key;
    var voice = create(base);
    for (var j = 0; j < names.length; j++)
      define(voice, names[j], { value: writer(key, engine[names[j]]) });
    return freeze(voice);
  }
  define(window, '__pakumoVoice', { value: make });
})();)JS"_s;

// The globals the driver's templates call; a script that declares them at its top level keeps
// them global although it runs inside a function.
const QString kExports = uR"JS(
;[['SetConsoleMessage', typeof SetConsoleMessage === 'undefined' ? undefined : SetConsoleMessage],
 ['getMyNumber', typeof getMyNumber === 'undefined' ? undefined : getMyNumber],
 ['startMonitor', typeof startMonitor === 'undefined' ? undefined : startMonitor],
 ['stopMonitor', typeof stopMonitor === 'undefined' ? undefined : stopMonitor],
 ['Store', typeof Store === 'undefined' ? undefined : Store],
 ['WAPI', typeof WAPI === 'undefined' ? undefined : WAPI]].forEach(function (pair) {
  if (pair[1] !== undefined && window[pair[0]] !== pair[1]) window[pair[0]] = pair[1];
});
)JS"_s;

QString newKey()
{
    std::array<quint32, kKeyBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), kKeyBytes);
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

qint64 monotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

} // namespace

TPageVoice::TPageVoice()
    : Now(monotonicMs)
{}

QString TPageVoice::MakerScript()
{
    return kMakerScript;
}

QString TPageVoice::Wrap(const QString &PScript)
{
    FKey = newKey();
    // The key is a literal of this top-level call only; the strict outer function keeps it from
    // the script's callers. Without the maker (a page that did not get it) the script stays out.
    return u"(function (make, key, run) {\n'use strict';\nif (typeof make !== 'function') return;\n"
           "var voice = make(key);\nkey = null;\nrun(voice);\n})(window.__pakumoVoice, '"_s +
           FKey + u"', function (console) {\n"_s + PScript + u"\n"_s + kExports + u"});\n"_s;
}

void TPageVoice::Forget()
{
    FKey.clear();
}

std::optional<QString> TPageVoice::Take(const QString &PLine)
{
    if (!FKey.isEmpty() && PLine.startsWith(FKey))
        return PLine.mid(FKey.size());
    ++FDropped;
    return std::nullopt;
}

qint64 TPageVoice::DroppedToReport()
{
    const qint64 pending = FDropped - FReported;
    if (pending <= 0)
        return 0;
    const qint64 now = Now ? Now() : monotonicMs();
    if (FLastReport && now - *FLastReport < kReportEveryMs)
        return 0;
    FLastReport = now;
    FReported = FDropped;
    return pending;
}
