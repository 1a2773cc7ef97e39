/*
 * Tests the translatable text table. TZaptoText::Text returns the string for a key in the language
 * last installed through TTranslatorZapto::SetTranslator. The installation is global and outlives
 * the translator object, so the fixture reinstalls Portuguese after each test. snapshot copies
 * every key's text so languages can be compared key by key. The tests pin down the state before
 * any installation, that placeholders match, that Spanish leaves four keys untranslated, and that
 * Farsi yields the Portuguese table.
 */
#include "whatsapp/ZaptoText.h"

#include <array>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Snapshot = std::array<QString, TZaptoTextCount>;

Snapshot snapshot()
{
    Snapshot texts;
    // Casting each index to a key assumes the keys are numbered 0 to TZaptoTextCount - 1.
    for (int i = 0; i < TZaptoTextCount; ++i)
        texts[std::size_t(i)] = TZaptoText::Text(static_cast<TZaptoTextKey>(i));
    return texts;
}

// Taken during static initialisation, before any test (or the driver) installs a language.
const Snapshot textsBeforeInstallation = snapshot();

Snapshot installed(TLanguageZapto language)
{
    // The temporary translator installs the language and the snapshot is read while it lives;
    // other tests show the installation stays after it is destroyed.
    TTranslatorZapto translator;
    translator.SetTranslator(language);
    return snapshot();
}

// The keys whose Spanish text stays Portuguese.
const std::array<TZaptoTextKey, 4> keysWithoutSpanish = {Tx_AttachmentFolder, Tx_CreateFolderError,
                                                         Tx_SaveAttachmentError, Tx_EngineNotInitialized};

class ZaptoTextTest : public ::testing::Test
{
protected:
    void TearDown() override { TTranslatorZapto().SetTranslator(TL_Portugues_BR); }
};

// Uses the static snapshot, so the result does not depend on which tests ran before it.
TEST(ZaptoTextBeforeInstallation, OnlyTheCaptionHasAText)
{
    for (int i = 0; i < TZaptoTextCount; ++i) {
        if (i == Tx_ComponentCaption) {
            EXPECT_EQ(textsBeforeInstallation[std::size_t(i)], u"TZapto component"_s);
        } else {
            EXPECT_TRUE(textsBeforeInstallation[std::size_t(i)].isEmpty()) << i;
        }
    }
}

TEST_F(ZaptoTextTest, EveryKeyHasATextInEveryLanguage)
{
    // Pinned so that adding a key fails here until every language is checked again.
    EXPECT_EQ(TZaptoTextCount, 80);
    for (TLanguageZapto language : {TL_Portugues_BR, TL_English, TL_Espanol, TL_Farsi}) {
        const Snapshot texts = installed(language);
        for (int i = 0; i < TZaptoTextCount; ++i)
            EXPECT_FALSE(texts[std::size_t(i)].trimmed().isEmpty())
                << "language " << language << " key " << i;
    }
}

TEST_F(ZaptoTextTest, TranslationsKeepArgumentsAndTrailingBlanks)
{
    const Snapshot portuguese = installed(TL_Portugues_BR);
    for (TLanguageZapto language : {TL_English, TL_Espanol}) {
        const Snapshot texts = installed(language);
        for (int i = 0; i < TZaptoTextCount; ++i) {
            const QString &pt = portuguese[std::size_t(i)];
            const QString &other = texts[std::size_t(i)];
            // Texts are filled by position, so a translation with a different number of "%s" would
            // misplace or drop arguments.
            EXPECT_EQ(other.count(u"%s"_s), pt.count(u"%s"_s)) << "language " << language << " key " << i;
            // The custom-headers label is the one key whose translations are padded on purpose.
            if (i != Tx_NetHeaders) {
                EXPECT_EQ(other.endsWith(u' '), pt.endsWith(u' ')) << "language " << language << " key " << i;
            }
        }
    }
}

TEST_F(ZaptoTextTest, KnownTexts)
{
    struct Case
    {
        TLanguageZapto language;
        TZaptoTextKey key;
        QString text;
    };
    // The Farsi row expects the Portuguese text.
    const std::vector<Case> cases = {
        {TL_Portugues_BR, Tx_InvalidNumber, u"Número inválido"_s},
        {TL_Portugues_BR, Tx_StatusDisconnected, u"Desconectado do Servidor de serviço e TZapto "_s},
        {TL_Portugues_BR, Tx_ComponentCaption, u"Componente TZapto Brasil"_s},
        {TL_Portugues_BR, Tx_NetHeaderName, u"Nome \"Variável\":"_s},
        {TL_Portugues_BR, Tx_UnrecognisedClass, u"Classe Desconhecida"_s},
        {TL_English, Tx_StatusTimeOut, u"Unabke to connect (TimeOut)"_s},
        {TL_English, Tx_AttachmentFolder, u"TZaptoAttachment"_s},
        {TL_English, Tx_NetHeaders, u" Custom header: "_s},
        {TL_English, Tx_QrCancelLogin, u"Cancel service server? connection"_s},
        {TL_Espanol, Tx_QrPointPhone, u"¡Apunte su teléfono ahora!"_s},
        {TL_Espanol, Tx_NetPort, u"Port:"_s},
        {TL_Espanol, Tx_AttachmentFolder, u"TZaptoAnexos"_s},
        {TL_Farsi, Tx_NotConnected, u"Você não está conectado ao Servidor de serviço"_s},
    };
    for (const Case &c : cases) {
        TTranslatorZapto().SetTranslator(c.language);
        EXPECT_EQ(TZaptoText::Text(c.key), c.text) << "language " << c.language << " key " << c.key;
    }
}

TEST_F(ZaptoTextTest, VersionTextsPointToTheProjectPages)
{
    // Each tail carries the two "%s" for the required and identified versions.
    const std::vector<std::pair<TLanguageZapto, QString>> engineTails = {
        {TL_Portugues_BR, u"\r\nVersão requerida: %s\r\nVersão identificada: %s"_s},
        {TL_English, u"\r\nRequired version: %s\r\nIdentified version: %s"_s},
        {TL_Espanol, u"\r\nVersión requerida: %s\r\nVersión  identificada: %s"_s},
    };
    for (const auto &[language, tail] : engineTails) {
        TTranslatorZapto().SetTranslator(language);
        const QString engine = TZaptoText::Text(Tx_EngineVersionIncompatible);
        EXPECT_TRUE(engine.endsWith(u"https://github.com/pakumo/pakumo"_s + tail)) << engine.toStdString();
        const QString script = TZaptoText::Text(Tx_ScriptVersionIncompatible);
        EXPECT_TRUE(script.endsWith(u" https://github.com/pakumo/pakumo/issues"_s)) << script.toStdString();
    }
}

TEST_F(ZaptoTextTest, SpanishLeavesFourKeysInPortuguese)
{
    const Snapshot portuguese = installed(TL_Portugues_BR);
    const Snapshot english = installed(TL_English);
    // Installed over English: the untranslated keys must still come out Portuguese.
    const Snapshot spanish = installed(TL_Espanol);
    for (TZaptoTextKey key : keysWithoutSpanish) {
        // Equal to Portuguese and unequal to English: installing Spanish resets untranslated keys
        // to Portuguese instead of keeping the previous language.
        EXPECT_EQ(spanish[key], portuguese[key]) << key;
        EXPECT_NE(spanish[key], english[key]) << key;
    }
    EXPECT_EQ(spanish[Tx_NotConnected], u"No estás conectado al servidor de servicio"_s);
}

TEST_F(ZaptoTextTest, FarsiAndSwitchingBackShowPortuguese)
{
    const Snapshot portuguese = installed(TL_Portugues_BR);
    installed(TL_English);
    // Farsi reproduces the whole Portuguese table, even when installed over English.
    EXPECT_EQ(installed(TL_Farsi), portuguese);
    installed(TL_Espanol);
    EXPECT_EQ(installed(TL_Portugues_BR), portuguese);
    EXPECT_EQ(portuguese[Tx_NotConnected], u"Você não está conectado ao Servidor de serviço"_s);
}

} // namespace
