#pragma once

#include "services/MemTable.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Reads separator-delimited text with a header line into a table of text columns (one per header
// field, named as the field reads, up to 100 characters per value; longer values are cut).
class TCSVImport final
{
public:
    TCSVImport() = default;

    // False at once when the file does not exist. The encoding comes from a byte-order mark,
    // otherwise Windows-1252.
    bool ImportarCSV_viaArquivo(const QString &PArquivo);
    bool ImportarCSV_viaTexto(const QString &PConteudo);

    // The result of the last import; empty, without columns, after a failed one.
    const TMemTable &Registros() const { return FRegistros; }

    QChar Separador() const { return FSeparador; }
    void SetSeparador(QChar value) { FSeparador = value; }

private:
    bool Importar();
    bool ImportarLinha(const QString &linha);
    void Limpar();

    QStringList FStringList;
    TMemTable FRegistros;
    QChar FSeparador = u';';
};
