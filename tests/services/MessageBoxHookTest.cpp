/*
 * Checks TMessageBoxRecorder, which takes over ShowMessage, ShowError, ShowWarning and Confirm
 * while it lives. It keeps each request's text, type, caption and buttons in call order and
 * answers Confirm with its set answer. Calls from other threads reach it too. Recorders stack: an
 * inner one hides the outer one until it is destroyed.
 */
#include "services/MessageBoxHook.h"

#include "support/QtPrinters.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(MessageBoxHook, RecorderKeepsTextsAndAnswers)
{
    TMessageBoxRecorder recorder;
    ShowMessage(u"Instale o MYSQL SERVER ou configure corretamente. falhou"_s);
    ShowError(u"Console ainda não obteve os comandos de ZAPTO JS"_s, u"Pakumo"_s);
    // Until SetAnswer is called, Confirm gets a yes.
    EXPECT_TRUE(Confirm(u"Deseja Finalizar a aplicação?"_s));
    recorder.SetAnswer(TModalResult::mrNo);
    EXPECT_FALSE(Confirm(u"Cancelar entrada ao Servidor de serviço?"_s));

    EXPECT_EQ(recorder.Texts(), (QStringList{u"Instale o MYSQL SERVER ou configure corretamente. falhou"_s,
                                             u"Console ainda não obteve os comandos de ZAPTO JS"_s,
                                             u"Deseja Finalizar a aplicação?"_s,
                                             u"Cancelar entrada ao Servidor de serviço?"_s}));
    // Requests are kept in call order: index 1 is the ShowError call, carrying its caption, and
    // index 2 is the first Confirm, asking yes or no.
    const auto requests = recorder.Requests();
    EXPECT_EQ(requests[1].Type, TMsgDlgType::mtError);
    EXPECT_EQ(requests[1].Caption, u"Pakumo"_s);
    EXPECT_EQ(requests[2].Buttons, TMsgDlgButtons::mbYesNo);
}

TEST(MessageBoxHook, BoxesFromOtherThreadsAreRecorded)
{
    TMessageBoxRecorder recorder;
    std::unique_ptr<QThread> worker(QThread::create([] { ShowWarning(u"de outra thread"_s); }));
    worker->start();
    // The box is recorded while the worker runs, so the texts can be checked once wait() returns.
    ASSERT_TRUE(worker->wait());
    EXPECT_EQ(recorder.Texts(), QStringList{u"de outra thread"_s});
}

TEST(MessageBoxHook, RecordersNestAndRestore)
{
    TMessageBoxRecorder outer;
    {
        // While this recorder lives, the outer one receives nothing.
        TMessageBoxRecorder inner;
        ShowMessage(u"interno"_s);
        EXPECT_EQ(inner.Texts(), QStringList{u"interno"_s});
    }
    // The inner recorder is gone, so the outer one records again.
    ShowMessage(u"externo"_s);
    EXPECT_EQ(outer.Texts(), QStringList{u"externo"_s});
}

TEST(MessageBoxHook, HeadlessDefaultNeverBlocks)
{
    // The tests run offscreen: without a recorder the default handler answers at once.
    ShowMessage(u"sem tela"_s);
    EXPECT_TRUE(Confirm(u"sem tela?"_s));
}

} // namespace
