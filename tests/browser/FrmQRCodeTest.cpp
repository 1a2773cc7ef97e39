/*
 * Tests for the QR code login window, using a TFrmQRCode that the fixture wires the way the
 * console does: each capture-timer tick calls OnTimerGetQrCode, and a confirmed close calls
 * CLoseForm. ShowForm picks a mode, captures at once and starts a 2000 ms timer; only Ft_Desktop
 * makes the window visible. SetQrCode swaps the loading animation for a decoded picture, and
 * SetView swaps back. Closing asks the user first unless SetPodeFechar(true) was called.
 */
#include "browser/FrmQRCode.h"

#include "services/MessageBoxHook.h"
#include "services/PakumoError.h"
#include "whatsapp/QrCodeRecords.h"
#include "whatsapp/ZaptoText.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A capture timer wired as the console wires it, counting the captures.
class FrmQRCodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each tick counts one capture and checks that it came from the form's own timer and not
        // from some other object.
        form.OnTimerGetQrCode = [this](QObject *sender) {
            ++captures;
            EXPECT_EQ(sender, form.TimerGetQrCode());
        };
        // Keeps every sender that asks the console to close, so a test can tell a cancelled login
        // (the form itself) from no close at all.
        form.CLoseForm = [this](QObject *sender) { closedBy.push_back(sender); };
    }

    // Both helpers check both pictures, so a state with both shown or both hidden satisfies
    // neither.
    bool showingCode() const { return !form.Timg_QrCode->isHidden() && form.Timg_Animacao->isHidden(); }
    bool showingAnimation() const { return form.Timg_QrCode->isHidden() && !form.Timg_Animacao->isHidden(); }

    // The window takes its caption from the texts when it is created.
    const bool portuguese = [] {
        // Declared before boxes and form, this runs first under C++ member-initialisation order;
        // moving it below form would build the window before the translator is set.
        TTranslatorZapto().SetTranslator(TL_Portugues_BR);
        return true;
    }();
    // Records the message boxes raised while the fixture lives; ClosesWithoutAskingOnceAllowed
    // expects it to stay empty.
    TMessageBoxRecorder boxes;
    TFrmQRCode form;
    int captures = 0;
    std::vector<QObject *> closedBy;
};

// A noisy QR-like picture, large enough as PNG to count as a code, decoded the way the console
// decodes the page's capture.
QImage decodedCode()
{
    QImage image(164, 164, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same PNG, on every run.
    QRandomGenerator random(42);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Diagonal stripes of 4x4 blocks plus noise: at x=0,y=0 the sum is 0, so the level is
            // 0 to 39; at x=4,y=0 it is 1, so the level is 215 to 254.
            const int level = ((x / 4 + y / 4) % 3 == 0 ? 0 : 215) + int(random.bounded(40));
            image.setPixel(x, y, qRgb(level, level, level));
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ClearLastQrcodeCtr();
    // The PNG goes through the same getQrCode record that the page's answer would fill, as a data
    // URL in result.AQrCode.
    const TQrCodeClass record(uR"({"name":"getQrCode","result":{"AQrCode":"data:image/png;base64,)"_s +
                                  QString::fromLatin1(png.toBase64()) + uR"("}})"_s,
                              TClassPadrao::ConstructionOptions);
    // The image is returned even if this check fails, so this expectation is what makes a rejected
    // picture fail the test.
    EXPECT_TRUE(record.result()->AQrCodeQuestion());
    return record.result()->AQrCodeImage();
}

TEST_F(FrmQRCodeTest, StartsHiddenOnTheAnimationWithoutCapturing)
{
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(showingAnimation());
    EXPECT_EQ(form.windowTitle(), u"Carregando QR Code..."_s);
    EXPECT_FALSE(form.TimerGetQrCode()->isActive());
    EXPECT_FALSE(form.PodeFechar());
    EXPECT_EQ(captures, 0);
}

TEST_F(FrmQRCodeTest, EveryModeCapturesAtOnceThenEveryTwoSecondsButOnlyDesktopShows)
{
    const struct
    {
        TFormQrCodeType mode;
        bool visible;
    } cases[] = {{Ft_Desktop, true}, {Ft_Http, false}, {Ft_None, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A fresh window for each mode, so the timer and mode of one case cannot carry over into
        // the next.
        TFrmQRCode window;
        int calls = 0;
        window.OnTimerGetQrCode = [&](QObject *) { ++calls; };
        window.ShowForm(c.mode);
        EXPECT_EQ(window.FormQrCodeType(), c.mode);
        EXPECT_EQ(window.isVisible(), c.visible);
        // One call although the timer has only been started and has not fired yet: ShowForm
        // captures at once.
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(window.TimerGetQrCode()->isActive());
        EXPECT_EQ(window.TimerGetQrCode()->interval(), 2000);
    }
}

TEST_F(FrmQRCodeTest, HiddenCaptureKeepsRunningOnTheTimer)
{
    form.ShowForm(Ft_None);
    ASSERT_EQ(captures, 1);
    // With a 2000 ms interval the second capture should come after about two seconds; the 15 s
    // limit only allows for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([this] { return captures >= 2; }, 15000));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrmQRCodeTest, ASecondShowFormCapturesAgainAtOnce)
{
    for (TFormQrCodeType mode : {Ft_Desktop, Ft_None}) {
        SCOPED_TRACE(int(mode));
        captures = 0;
        form.ShowForm(mode);
        // The second call captures again instead of waiting for the running timer, which gives two
        // captures.
        form.ShowForm(mode);
        EXPECT_EQ(captures, 2);
        EXPECT_TRUE(form.TimerGetQrCode()->isActive());
    }
}

TEST_F(FrmQRCodeTest, HidingStopsTheCaptureOnlyInDesktopMode)
{
    form.ShowForm(Ft_Desktop);
    // In desktop mode, hiding the window also stops the capture.
    form.hide();
    EXPECT_FALSE(form.TimerGetQrCode()->isActive());

    // Shown by the desktop mode first, then switched to a hidden mode: the hide must not stop it.
    form.ShowForm(Ft_Desktop);
    form.ShowForm(Ft_None);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.TimerGetQrCode()->isActive());
    form.hide();
    EXPECT_TRUE(form.TimerGetQrCode()->isActive());
}

TEST_F(FrmQRCodeTest, ShowsTheDecodedCodeAndGoesBackToTheAnimation)
{
    const QImage code = decodedCode();
    ASSERT_FALSE(code.isNull());
    form.ShowForm(Ft_Desktop);
    form.SetQrCode(code);
    EXPECT_TRUE(showingCode());
    EXPECT_EQ(form.windowTitle(), u"Aponte seu celular agora!"_s);
    // Both sides are converted because the label's pixmap need not keep the image's own pixel
    // format.
    EXPECT_EQ(form.Timg_QrCode->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              code.convertToFormat(QImage::Format_RGB32));
    // The window wraps the code with its margins.
    EXPECT_GE(form.width(), code.width() + 20);
    EXPECT_GE(form.height(), code.height() + 20);

    // Going back to the animation drops the code's pixmap as well as hiding it.
    form.SetView(form.Timg_Animacao);
    EXPECT_TRUE(showingAnimation());
    EXPECT_EQ(form.windowTitle(), u"Carregando QR Code..."_s);
    EXPECT_TRUE(form.Timg_QrCode->pixmap().isNull());
}

TEST_F(FrmQRCodeTest, PicturesAreToldApartByNameIgnoringCase)
{
    form.SetQrCode(decodedCode());
    QWidget lookalike;
    lookalike.setObjectName(u"TIMG_ANIMACAO"_s);
    // SetView matches by object name ignoring case, so this unrelated widget selects the
    // animation.
    form.SetView(&lookalike);
    EXPECT_TRUE(showingAnimation());

    // No picture at all changes nothing but the caption's agreement with what is shown.
    form.SetQrCode(decodedCode());
    form.SetView(nullptr);
    EXPECT_TRUE(showingCode());
    EXPECT_EQ(form.windowTitle(), u"Aponte seu celular agora!"_s);
}

TEST_F(FrmQRCodeTest, AFailedDecodingShowsAnEmptyCode)
{
    // A null image still switches to the code view; only the pixmap stays empty.
    form.SetQrCode(QImage());
    EXPECT_TRUE(showingCode());
    EXPECT_TRUE(form.Timg_QrCode->pixmap().isNull());
}

TEST_F(FrmQRCodeTest, CloseBoxAsksBeforeCancellingTheLogin)
{
    const struct
    {
        TModalResult answer;
        bool stillShowing;
    } cases[] = {{TModalResult::mrNo, true}, {TModalResult::mrYes, false}};
    // No keeps the window and its timer; Yes hides the window, stops the timer and passes the form
    // itself to CLoseForm.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // A recorder per case sets the answer that the hooked message box returns.
        TMessageBoxRecorder recorder;
        recorder.SetAnswer(c.answer);
        closedBy.clear();
        form.ShowForm(Ft_Desktop);

        EXPECT_FALSE(form.close()); // the window itself never closes before the console goes
        EXPECT_EQ(recorder.Texts(), QStringList{u"Cancelar entrada ao Servidor de serviço?"_s});
        EXPECT_EQ(recorder.Requests().at(0).Buttons, TMsgDlgButtons::mbYesNo);
        EXPECT_EQ(form.isVisible(), c.stillShowing);
        EXPECT_EQ(form.TimerGetQrCode()->isActive(), c.stillShowing);
        EXPECT_EQ(closedBy, c.stillShowing ? std::vector<QObject *>{} : std::vector<QObject *>{&form});
    }
}

TEST_F(FrmQRCodeTest, ClosesWithoutAskingOnceAllowed)
{
    form.ShowForm(Ft_Desktop);
    // Once closing is allowed, the close goes through without a question and without asking the
    // console to close.
    form.SetPodeFechar(true);
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_TRUE(closedBy.empty());
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TimerGetQrCode()->isActive());
}

TEST_F(FrmQRCodeTest, AFailingCaptureDoesNotStopTheTimer)
{
    form.OnTimerGetQrCode = [this](QObject *) {
        ++captures;
        throw EPakumoError(u"página sem canvas"_s);
    };
    form.ShowForm(Ft_None);
    // The handler's exception does not escape ShowForm, and the timer keeps running.
    EXPECT_EQ(captures, 1);
    EXPECT_TRUE(form.TimerGetQrCode()->isActive());
}

} // namespace
