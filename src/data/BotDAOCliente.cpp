/*
 * Looks up an active ERP customer by the phone number a message came from and fills that
 * customer's data. The number is tried in two written forms, with and without a mobile 9 after the
 * area code, against both phone columns. The shared qaux dataset is closed before the query and
 * again after the fields are read, so the next method finds it free.
 */
#include "BotDAO.h"

#include "services/funcoes.h"

namespace {

// The phone variants are parameters, never part of the statement's text.
const QString kVerificaCliente = QStringLiteral(
    "select cliente.codigo, cliente.razao, cliente.tipo_calculo,cidade.nome as nomecidade, cliente.latitude, "
    "cliente.longitude, cliente.forma_pagto  from cliente left outer join cidade on cidade.codigo = "
    "cliente.cidade  where ( (cliente.fone2 = :fone2b) or (cliente.fone2 = :fone2a) or "
    "(cliente.fone1 = :fone1b) or (cliente.fone1 = :fone1a))  and cliente.ativo = \"S\" and "
    "cliente.opcao = \"CLIENTE\" ");

} // namespace

qint32 TBotDAO::verificaCliente(const QString &telefone, QString &nome, TDadosCliente &dados)
{
    // The ERP keeps numbers as "81 99876-5432" or "81 9876-5432"; WhatsApp may give either form,
    // so the number is tried with and without the mobile prefix 9.
    const QString t = retornaFoneTratado(telefone);
    QString varianteA;
    QString varianteB;
    // Ten characters are cut as area code plus eight digits, and any other length as area code
    // plus nine. For example, "8198765432" gives A "81 99876-5432" and B "81 9876-5432".
    if (t.size() == 10) {
        varianteA = t.mid(0, 2) + QStringLiteral(" 9") + t.mid(2, 4) + u'-' + t.mid(6, 4);
        varianteB = t.mid(0, 2) + u' ' + t.mid(2, 4) + u'-' + t.mid(6, 4);
    } else {
        varianteA = t.mid(0, 2) + u' ' + t.mid(2, 5) + u'-' + t.mid(7, 4);
        varianteB = t.mid(0, 2) + QStringLiteral(" 9") + t.mid(2, 5) + u'-' + t.mid(7, 4);
    }

    qaux.Close();
    qaux.SetSQL(kVerificaCliente);
    qaux.ParamByName(QStringLiteral("fone2b"), varianteB);
    qaux.ParamByName(QStringLiteral("fone2a"), varianteA);
    qaux.ParamByName(QStringLiteral("fone1b"), varianteB);
    qaux.ParamByName(QStringLiteral("fone1a"), varianteA);
    qaux.Open();

    // On no match, the result is a default-constructed TDadosCliente, so the caller gets its
    // default Codigo and Nome.
    dados = TDadosCliente();
    // When several customers share the number, only the first row returned is used.
    if (!qaux.IsEmpty()) {
        dados.Codigo = qaux.FieldByName(QStringLiteral("codigo")).AsInteger();
        dados.Nome = qaux.FieldByName(QStringLiteral("razao")).AsString();
        dados.CidadeOrigem = qaux.FieldByName(QStringLiteral("nomecidade")).AsString();
        dados.LatOrigem = qaux.FieldByName(QStringLiteral("latitude")).AsFloat();
        dados.LngOrigem = qaux.FieldByName(QStringLiteral("longitude")).AsFloat();
        dados.Tipo_calculo = qaux.FieldByName(QStringLiteral("tipo_calculo")).AsString();
        dados.Forma_pagto = qaux.FieldByName(QStringLiteral("forma_pagto")).AsString();
    }
    qaux.Close();
    nome = dados.Nome;
    return dados.Codigo;
}
