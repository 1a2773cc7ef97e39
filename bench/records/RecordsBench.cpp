// Cost of turning the page's unread-chats answer into a TChatList: the JSON parse alone, the mapping
// onto the records alone, both together, and the whole construction with its 10 ms wait.
#include "whatsapp/ChatList.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one chat as the page's unread-chats answer carries it. Each field depends only on n, so a
// given count always yields the same text and the benchmarks can be compared across runs.
QJsonObject chatJson(int n)
{
    const QString id = u"55119%1@c.us"_s.arg(n, 8, 10, QLatin1Char('0'));
    // Each chat gets a distinct time, one second later than the chat before it.
    const double t = 1717171717 + n;
    // The same sender object is used twice: as the message's sender and, below, as the chat's
    // contact.
    const QJsonObject sender{{u"id"_s, id},
                             {u"formattedName"_s, u"+55 11 9%1"_s.arg(n, 8, 10, QLatin1Char('0'))},
                             {u"pushname"_s, u"Cliente %1 🌻"_s.arg(n)},
                             {u"isMe"_s, false},
                             {u"isUser"_s, true},
                             {u"isWAContact"_s, true},
                             {u"isMyContact"_s, n % 3 == 0},
                             {u"labels"_s, QJsonArray{}},
                             {u"type"_s, u"in"_s}};
    // The message id repeats the chat id and adds n in 12 zero-padded hex digits, so the ids stay
    // unique and of one length.
    const QJsonObject message{{u"id"_s, u"false_"_s + id + u"_3EB0%1"_s.arg(n, 12, 16, QLatin1Char('0'))},
                              {u"body"_s, u"Oi, preciso de uma entrega para a Rua Augusta, 1500"_s},
                              {u"type"_s, u"chat"_s},
                              {u"t"_s, t},
                              {u"notifyName"_s, u"Cliente %1"_s.arg(n)},
                              {u"from"_s, id},
                              {u"to"_s, u"5511933334444@c.us"_s},
                              {u"self"_s, u"in"_s},
                              {u"ack"_s, 1},
                              {u"isNewMsg"_s, true},
                              {u"star"_s, false},
                              {u"broadcast"_s, false},
                              {u"mentionedJidList"_s, QJsonArray{}},
                              {u"isForwarded"_s, false},
                              {u"labels"_s, QJsonArray{}},
                              {u"sender"_s, sender},
                              {u"timestamp"_s, t},
                              {u"content"_s, u"Oi, preciso de uma entrega para a Rua Augusta, 1500"_s},
                              {u"isGroupMsg"_s, false},
                              {u"isMedia"_s, false},
                              {u"isNotification"_s, false},
                              {u"chatId"_s, id},
                              {u"quotedMsgObj"_s, QJsonValue()},
                              // Members the page sends that no record field takes.
                              {u"ephemeralOutOfSync"_s, false},
                              {u"productHeaderImageRejected"_s, false},
                              {u"lastPlaybackProgress"_s, 0}};
    // The chat carries its one message both inside "messages" and as the serialized id in
    // "lastReceivedKey".
    return QJsonObject{
        {u"id"_s, id},
        {u"pendingMsgs"_s, false},
        {u"lastReceivedKey"_s, QJsonObject{{u"_serialized"_s, message.value(u"id"_s)},
                                           {u"fromMe"_s, false},
                                           {u"id"_s, u"3EB0%1"_s.arg(n, 12, 16, QLatin1Char('0'))},
                                           {u"remote"_s, id}}},
        {u"t"_s, t},
        {u"unreadCount"_s, 1},
        {u"archive"_s, false},
        {u"isReadOnly"_s, false},
        {u"modifyTag"_s, 483920 + n},
        {u"muteExpiration"_s, 0},
        {u"notSpam"_s, true},
        {u"pin"_s, 0},
        {u"kind"_s, u"chat"_s},
        {u"isGroup"_s, false},
        {u"contact"_s, sender},
        {u"presence"_s, QJsonObject{{u"id"_s, id}, {u"chatstates"_s, QJsonArray{}}}},
        {u"messages"_s, QJsonArray{message}},
        {u"isAnnounceGrpRestrict"_s, false},
        {u"ephemeralDuration"_s, 0},
        {u"hasChatBeenOpened"_s, true},
    };
}

// Wraps the chats as the console receives them: an object naming the call, with the chat array
// under "result".
QByteArray chatListUtf8(int chats)
{
    QJsonArray result;
    for (int n = 0; n < chats; ++n)
        result.append(chatJson(n));
    // Compact output leaves out the indentation, so the byte count is what a page answer would
    // carry.
    return QJsonDocument(QJsonObject{{u"name"_s, u"getUnreadMessages"_s}, {u"result"_s, result}})
        .toJson(QJsonDocument::Compact);
}

void BM_ParseOnly(benchmark::State &state)
{
    // The text is built once, outside the timed loop, so only fromJson is measured.
    const QByteArray text = chatListUtf8(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(text);
        benchmark::DoNotOptimize(doc);
    }
    // Throughput counts UTF-8 bytes here, the same unit BM_MapOnly uses.
    state.SetBytesProcessed(state.iterations() * text.size());
}

// Filling the records from the parsed object, and freeing them again.
void BM_MapOnly(benchmark::State &state)
{
    const QByteArray text = chatListUtf8(static_cast<int>(state.range(0)));
    // Parsed once before the loop, so each iteration measures only FromJsonObject and the freeing
    // of the list at the end of the scope.
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    for (auto _ : state) {
        TChatList list;
        TJsonErrors errors;
        list.FromJsonObject(object, errors);
        benchmark::DoNotOptimize(list.result().data());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The construction's work without its wait and its log entry.
void BM_ParseAndMap(benchmark::State &state)
{
    // Kept as a QString, so the timed loop also pays for the toUtf8 conversion, as the
    // construction does.
    const QString text = QString::fromUtf8(chatListUtf8(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        TChatList list;
        TJsonErrors errors;
        list.FromJsonObject(doc.object(), errors);
        benchmark::DoNotOptimize(list.result().data());
    }
    // A QString holds UTF-16 code units, so size() * 2 is its byte count. This differs from the
    // UTF-8 count used by the two benchmarks above.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

// The whole construction as the console builds it, 10 ms wait included (driver log off).
void BM_Construction(benchmark::State &state)
{
    // Sets no processed-byte count, so this benchmark reports time alone.
    const QString text = QString::fromUtf8(chatListUtf8(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TChatList list(text);
        benchmark::DoNotOptimize(list.result().data());
    }
}

BENCHMARK(BM_ParseOnly)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapOnly)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseAndMap)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
// Reported in milliseconds because every iteration includes the fixed wait.
BENCHMARK(BM_Construction)->Arg(1)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The construction's wait keeps the event loop turning.
    QCoreApplication app(argc, argv);
    // Initialize removes the benchmark's own flags from argc/argv, and ReportUnrecognizedArguments
    // returns true if anything is left.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
