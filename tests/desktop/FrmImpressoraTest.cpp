/*
 * Tests the counter-4 printer dialog. It reads OUTRAS4 and TIPO4 from the IMPRESSORAS section of
 * an ERP.INI in a temporary folder and shows the type in upper case. It writes both keys only when
 * Button1 is clicked. On each closing, it hands the texts shown to OnAtualizarImpressora. The
 * fixture opens the dialog without blocking and stores what is handed back in devolvido, which
 * each case must reset.
 */
#include "desktop/Form_impressora.h"

#include "services/IniFile.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed assertion here returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Impressora
{
    QString Nome;
    QString Tipo;
};

class FrmImpressoraTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // Opens the window modally without blocking and records what it hands back on closing.
    std::unique_ptr<TForm_impressora> Abrir()
    {
        auto form = std::make_unique<TForm_impressora>(ini());
        // Fails the test if the dialog hands back more than once before devolvido is reset.
        form->OnAtualizarImpressora = [this](const QString &nome, const QString &tipo) {
            EXPECT_FALSE(devolvido.has_value()) << "handed back once per closing";
            devolvido = Impressora{nome, tipo};
        };
        form->open();
        return form;
    }

    QString ini() const { return tmp.filePath(u"ERP.INI"_s); }

    QTemporaryDir tmp;
    std::optional<Impressora> devolvido;
};

TEST_F(FrmImpressoraTest, WithoutIniFieldsAreEmptyAndOkCreatesBothKeys)
{
    auto form = Abrir();
    EXPECT_EQ(form->windowTitle(), u"Configura Impressora"_s);
    EXPECT_EQ(form->Label16->text(), u"Outras 4 (balcao 4)"_s);
    EXPECT_EQ(form->Label17->text(), u"Tipo impressora"_s);
    EXPECT_EQ(form->Label18->text(), u"BEMATECH, EPSON"_s);
    EXPECT_EQ(form->Edit4->width(), 262);
    EXPECT_EQ(form->tipo4->width(), 126);
    // The dialog has no close button in its title bar.
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(form->Edit4->text(), QString());
    EXPECT_EQ(form->tipo4->text(), QString());

    QTest::keyClicks(form->Edit4, u"Elgin i9 balc"_s);
    form->Edit4->insert(u"ão"_s);
    QTest::keyClicks(form->tipo4, u"epson"_s);
    EXPECT_EQ(form->tipo4->text(), u"EPSON"_s) << "typed in lower case, shown in upper case";
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    const TIniFile file(ini());
    EXPECT_EQ(file.ReadString(u"IMPRESSORAS"_s, u"OUTRAS4"_s), u"Elgin i9 balcão"_s);
    // The type is stored in the upper case shown, not as typed.
    EXPECT_EQ(file.ReadString(u"IMPRESSORAS"_s, u"TIPO4"_s), u"EPSON"_s);
    ASSERT_TRUE(devolvido);
    EXPECT_EQ(devolvido->Nome, u"Elgin i9 balcão"_s);
    EXPECT_EQ(devolvido->Tipo, u"EPSON"_s);
}

TEST_F(FrmImpressoraTest, ReadsKeysAndOnlyOkWritesThem)
{
    // The section and keys are written in lower case, yet the dialog finds them: names are matched
    // regardless of case.
    const QByteArray original = "[SERVIDOR]\r\nSERVIDOR LOGADO=LOJA\r\n"
                                "[impressoras]\r\noutras4=MP-4200 TH\r\ntipo4=bematech\r\n";
    struct Caso
    {
        const char *Nome;
        std::function<void(TForm_impressora &)> Fechar;
        bool Grava;
    };
    // Only Button1 counts as saving. Closing the window and pressing Escape do not write.
    const std::vector<Caso> casos = {
        {"ok", [](TForm_impressora &f) { QTest::mouseClick(f.Button1, Qt::LeftButton); }, true},
        {"close", [](TForm_impressora &f) { f.close(); }, false},
        {"escape", [](TForm_impressora &f) { QTest::keyClick(&f, Qt::Key_Escape); }, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nome);
        WriteFile(ini(), original);
        // Cleared for each case, so the callback's single-hand-back check applies to each closing.
        devolvido.reset();
        auto form = Abrir();
        EXPECT_EQ(form->Edit4->text(), u"MP-4200 TH"_s);
        EXPECT_EQ(form->tipo4->text(), u"BEMATECH"_s);

        form->Edit4->clear();
        QTest::keyClicks(form->Edit4, u"Daruma"_s);
        caso.Fechar(*form);

        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(devolvido);
        EXPECT_EQ(devolvido->Nome, u"Daruma"_s) << "the caller takes the texts shown, however it closed";
        EXPECT_EQ(devolvido->Tipo, u"BEMATECH"_s);
        const TIniFile file(ini());
        EXPECT_EQ(file.ReadString(u"IMPRESSORAS"_s, u"OUTRAS4"_s),
                  caso.Grava ? u"Daruma"_s : u"MP-4200 TH"_s);
        // Saving writes the upper-case type shown. When nothing is saved, the lower-case original
        // remains.
        EXPECT_EQ(file.ReadString(u"IMPRESSORAS"_s, u"TIPO4"_s), caso.Grava ? u"BEMATECH"_s : u"bematech"_s);
        // The other section is left untouched.
        EXPECT_EQ(file.ReadString(u"SERVIDOR"_s, u"SERVIDOR LOGADO"_s), u"LOJA"_s);
        if (!caso.Grava) {
            // Without saving, the file is byte for byte as it was.
            EXPECT_EQ(ReadFile(ini()), original);
        }
    }
}

TEST_F(FrmImpressoraTest, EmptyTextsAreStored)
{
    // Lines here end in LF only.
    WriteFile(ini(), "[IMPRESSORAS]\nOUTRAS4=MP-4200 TH\nTIPO4=EPSON\n");
    auto form = Abrir();
    form->Edit4->clear();
    form->tipo4->clear();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    const TIniFile file(ini());
    // An emptied field is written as a key with an empty value, not removed.
    EXPECT_TRUE(file.ValueExists(u"IMPRESSORAS"_s, u"OUTRAS4"_s));
    EXPECT_EQ(file.ReadString(u"IMPRESSORAS"_s, u"OUTRAS4"_s), QString());
    EXPECT_EQ(file.ReadString(u"IMPRESSORAS"_s, u"TIPO4"_s), QString());
}

} // namespace
