/*
 * Stores pictures as blobs in tbl_cardapio and tbl_endereco and reads the latest one back, and
 * builds the vehicle menu sent in chat. GravarImagem and LerImagem run whatever statement they are
 * given on qaux. The Registrar and Mostrar methods only choose that statement.
 */
#include "BotDAO.h"

void TBotDAO::GravarImagem(const QString &sql, const QByteArray &imagem)
{
    qaux.Close();
    qaux.SetSQL(sql);
    // The statement must carry a :file parameter, which receives the bytes.
    qaux.ParamByName(QStringLiteral("file"), imagem);
    qaux.ExecSQL();
    qaux.Close();
}

QByteArray TBotDAO::LerImagem(const QString &sql)
{
    qaux.Close();
    qaux.SetSQL(sql);
    qaux.Open();
    // Only the first column of the first row is read; with no row the result is an empty
    // QByteArray.
    QByteArray imagem = qaux.IsEmpty() ? QByteArray() : qaux.Field(0).AsBytes();
    qaux.Close();
    return imagem;
}

void TBotDAO::RegistrarPromocoes(const QByteArray &vFileStream)
{
    GravarImagem(QStringLiteral("INSERT INTO tbl_cardapio (cardapio_imagem)VALUES ( :file) "), vFileStream);
}

void TBotDAO::RegistrarEndereco(const QByteArray &vFileStream)
{
    GravarImagem(QStringLiteral("INSERT INTO tbl_endereco (endereco_imagem) VALUES(:file) "), vFileStream);
}

// Every registration adds a row; the operator expects the picture registered last to be the one sent.
QByteArray TBotDAO::MostrarPromocoes()
{
    return LerImagem(
        QStringLiteral("SELECT cardapio_imagem FROM tbl_cardapio ORDER BY cardapio_id DESC LIMIT 1"));
}

QByteArray TBotDAO::MostrarEndereco()
{
    return LerImagem(
        QStringLiteral("SELECT endereco_imagem FROM tbl_endereco ORDER BY endereco_id DESC LIMIT 1"));
}

QString TBotDAO::ListaMenu()
{
    struct Linha
    {
        char16_t Digito;
        const char16_t *Nome;
        char32_t Emoji;
    };
    // The digits match ListaOpcoes, options "1" to "5" in the same order.
    static constexpr Linha kLinhas[] = {
        {u'1', u" Moto ", U'\U0001F3CD'},      {u'2', u" Utilitário ", U'\U0001F68C'},
        {u'3', u" Bicicleta ", U'\U0001F6B2'}, {u'4', u" Passeio ", U'\U0001F698'},
        {u'5', u" Coletor ", U'\U0001F6D2'},
    };
    QStringList linhas;
    for (const Linha &linha : kLinhas) {
        // Keycap: the digit, the emoji presentation selector and the combining keycap.
        linhas << QString(QChar(linha.Digito)) + QChar(0xFE0F) + QChar(0x20E3) +
                      QString::fromUtf16(linha.Nome) + QString::fromUcs4(&linha.Emoji, 1);
    }
    // Rows are joined with the backslash-n text used in the status message.
    return linhas.join(QStringLiteral("\\n"));
}

QStringList TBotDAO::ListaOpcoes()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5")};
}
