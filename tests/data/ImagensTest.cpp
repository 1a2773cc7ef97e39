/*
 * Checks that each of the two image stores returns exactly the bytes registered last, and checks
 * the fixed vehicle menu. kStores pairs each store's register and show member pointers with its
 * table, so one loop drives both stores through the same steps.
 */
#include "DataFixture.h"

using namespace pakumo::test;

namespace {

// Builds a repeatable byte pattern from a seed, with no randomness. For seed 'a' (97), byte 0 is
// 97 and byte 1 is 128.
QByteArray picture(char seed, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF); // every byte value, zeros included
    return bytes;
}

struct Store
{
    const char *name;
    void (TBotDAO::*registrar)(const QByteArray &);
    QByteArray (TBotDAO::*mostrar)();
    const char *table;
};

// Each entry names a store for the trace, its register and show methods, and the table it writes
// to.
const Store kStores[] = {
    {"endereco", &TBotDAO::RegistrarEndereco, &TBotDAO::MostrarEndereco, "tbl_endereco"},
    {"promocoes", &TBotDAO::RegistrarPromocoes, &TBotDAO::MostrarPromocoes, "tbl_cardapio"},
};

} // namespace

TEST_F(DataModuleTest, PictureRegisteredLastIsTheOneSent)
{
    for (const Store &s : kStores) {
        SCOPED_TRACE(s.name);
        // Before anything is registered, the show method returns an empty array.
        EXPECT_TRUE((dao().*s.mostrar)().isEmpty());

        const QByteArray first = picture('a', 300 * 1024);
        // The two pictures differ in size and in seed, so equality checks both the length and the
        // content of the row that is returned.
        const QByteArray second = picture('b', 1000);
        (dao().*s.registrar)(first);
        EXPECT_EQ((dao().*s.mostrar)(), first);
        (dao().*s.registrar)(second);
        EXPECT_EQ((dao().*s.mostrar)(), second);
        EXPECT_FALSE(dao().qaux.Active());
        // The table keeps every registration, as it is created.
        EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from ") + QString::fromLatin1(s.table)).toInt(),
                  2);
    }
}

TEST(DataModuleMenu, VehicleMenuAndItsAnswers)
{
    const auto linha = [](char digito, const char16_t *nome, char32_t emoji) {
        // The characters U+FE0F and U+20E3 turn the digit into a keycap emoji. The name and a
        // trailing emoji given by code point follow.
        return QString(QChar(digito)) + QChar(0xFE0F) + QChar(0x20E3) + QString::fromUtf16(nome) +
               QString::fromUcs4(&emoji, 1);
    };
    // Lines are joined by the two characters backslash and n, not by a newline character.
    const QString esperado =
        linha('1', u" Moto ", 0x1F3CD) + QStringLiteral("\\n") + linha('2', u" Utilitário ", 0x1F68C) +
        QStringLiteral("\\n") + linha('3', u" Bicicleta ", 0x1F6B2) + QStringLiteral("\\n") +
        linha('4', u" Passeio ", 0x1F698) + QStringLiteral("\\n") + linha('5', u" Coletor ", 0x1F6D2);
    EXPECT_EQ(TBotDAO::ListaMenu(), esperado);
    EXPECT_EQ(TBotDAO::ListaOpcoes(), (QStringList{"1", "2", "3", "4", "5"}));
}
