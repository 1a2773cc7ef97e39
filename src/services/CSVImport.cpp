#include "CSVImport.h"

#include "CodePage1252.h"
#include "PakumoError.h"
#include "funcoes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr int kTamanhoCampo = 100;

// Lines at CR LF, LF or CR; a break at the very end adds no empty line.
QStringList Linhas(const QString &texto)
{
    QString normal = texto;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(u'\r', u'\n');
    QStringList linhas = normal.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

// Blanks and control characters around a value go, as the original trimming did.
QString SemBrancos(const QString &valor)
{
    qsizetype inicio = 0, fim = valor.size();
    while (inicio < fim && valor[inicio].unicode() <= u' ')
        ++inicio;
    while (fim > inicio && valor[fim - 1].unicode() <= u' ')
        --fim;
    return valor.sliced(inicio, fim - inicio);
}

} // namespace

bool TCSVImport::ImportarCSV_viaArquivo(const QString &PArquivo)
{
    Limpar();
    if (!QFileInfo(PArquivo).isFile())
        return false;
    QFile arquivo(PArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = arquivo.readAll();
    QString texto;
    // A byte-order mark says the encoding; without one the file is Windows-1252.
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        texto = decoder.decode(bytes);
        if (texto.startsWith(QChar(QChar::ByteOrderMark)))
            texto.remove(0, 1);
    } else {
        texto = FromWindows1252(bytes);
    }
    FStringList = Linhas(texto);
    return Importar();
}

bool TCSVImport::ImportarCSV_viaTexto(const QString &PConteudo)
{
    Limpar();
    FStringList = Linhas(PConteudo);
    return Importar();
}

void TCSVImport::Limpar()
{
    FStringList.clear();
    FRegistros.Clear();
}

bool TCSVImport::Importar()
{
    if (FStringList.isEmpty())
        return false;
    const QStringList campos = SplitTokens(FStringList.first(), QStringView(&FSeparador, 1), u" ");
    if (campos.isEmpty()) {
        Limpar();
        return false;
    }
    try {
        for (const QString &campo : campos)
            FRegistros.AddField(campo, kTamanhoCampo);
    } catch (const EPakumoError &) {
        Limpar();
        return false;
    }
    for (qsizetype i = 1; i < FStringList.size(); ++i) {
        if (!ImportarLinha(FStringList[i])) {
            Limpar();
            return false;
        }
    }
    FRegistros.First();
    return true;
}

bool TCSVImport::ImportarLinha(const QString &linha)
{
    // Two separators in a row would lose the empty field between them: put a blank there.
    // (A blank separator would never stop growing, and needs no such help.)
    QString texto = linha;
    if (FSeparador != u' ') {
        const QString par = QString(2, FSeparador);
        const QString comBranco = QString(FSeparador) + u' ' + FSeparador;
        while (texto.contains(par))
            texto.replace(par, comBranco);
    }
    const QStringList pedacos = SplitTokens(texto, QStringView(&FSeparador, 1));
    if (pedacos.isEmpty())
        return false;
    try {
        const int registro = FRegistros.AppendRecord();
        for (int i = 0; i < pedacos.size() && i < FRegistros.FieldCount(); ++i)
            FRegistros.SetValue(registro, i, SemBrancos(pedacos[i]));
    } catch (const EPakumoError &) {
        if (!FRegistros.IsEmpty()) {
            FRegistros.Last();
            FRegistros.Delete();
        }
        return false;
    }
    return true;
}
