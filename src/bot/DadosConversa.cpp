/*
 * Binds a TBotConversa's fields to one JSON object through the JSON record mapper. Each line of
 * the member table joins a member name to a pointer to a conversation field; Membro builds the
 * line's read and write functions, which cast the record back to TDadosConversa and reach the
 * field through Conversa(). TCampo chooses, per field type, how a value is checked and converted:
 * types without a specialization go to TJsonField, the rest get strict readers. Each strict reader
 * records a mismatch in the error list and returns without assigning, so a bad value leaves the
 * field as it was. The table is built once, on first use, and shared by every record.
 */
#include "bot/DadosConversa.h"

#include "bot/BotConversa.h"

#include <QDateTime>

#include <cmath>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How one field is read and written: the mapper's rules for numbers, strict ones for the rest.
template <class F> struct TCampo : TJsonField<F>
{
};

template <> struct TCampo<QString>
{
    // Anything but a JSON string (number, null, missing) is a mismatch, not converted to text.
    static void Read(QString &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        if (!v.isString()) {
            JsonFields::Mismatch(p, u"a string", v, e);
            return;
        }
        f = v.toString();
    }
    static QJsonValue Write(const QString &f) { return f; }
};

template <> struct TCampo<QStringList>
{
    // All or nothing: a list with one bad element keeps its old contents.
    static void Read(QStringList &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        if (!v.isArray()) {
            JsonFields::Mismatch(p, u"an array", v, e);
            return;
        }
        const QJsonArray array = v.toArray();
        QStringList textos;
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (!array.at(i).isString()) {
                // The first non-string element ends the read, reported under a path made from p
                // and its index i.
                JsonFields::Mismatch(TJsonPath{&p, {}, i}, u"a string", array.at(i), e);
                return;
            }
            textos.append(array.at(i).toString());
        }
        // The field is replaced only once every element has passed.
        f = std::move(textos);
    }
    static QJsonValue Write(const QStringList &f) { return JsonFields::WriteTextArray(f); }
};

// A number that JSON can hold again: a huge one would read as infinite and be written as null.
template <> struct TCampo<double>
{
    static void Read(double &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        // Starting from the current value and collecting the reader's errors locally means a
        // failure leaves f unchanged and reports one mismatch instead of the reader's own.
        double numero = f;
        TJsonErrors erros;
        JsonFields::ReadReal(numero, v, p, erros);
        if (!erros.isEmpty() || !std::isfinite(numero)) {
            JsonFields::Mismatch(p, u"a finite number", v, e);
            return;
        }
        f = numero;
    }
    static QJsonValue Write(double f) { return f; }
};

// ISO 8601 text; empty for no date.
template <> struct TCampo<QDateTime>
{
    // Four cases: a non-string fails; an empty string reads as an invalid date; a valid ISO string
    // reads as that date; any other string fails.
    static void Read(QDateTime &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        const QDateTime data = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!v.isString() || (!data.isValid() && !v.toString().isEmpty())) {
            JsonFields::Mismatch(p, u"an ISO 8601 date", v, e);
            return;
        }
        f = data;
    }
    // An invalid date gives an empty string, which reads back as an invalid date, so "no date"
    // survives a round trip.
    static QJsonValue Write(const QDateTime &f) { return f.toString(Qt::ISODate); }
};

// A notice given once per conversation: written only when given, so a row without it reads as it
// always did and is written back the same.
template <> struct TCampo<bool>
{
    static void Read(bool &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        // An explicit false is accepted and stored, though Write never produces one.
        if (!v.isBool()) {
            JsonFields::Mismatch(p, u"true or false", v, e);
            return;
        }
        f = v.toBool();
    }
    static QJsonValue Write(bool f) { return f ? QJsonValue(true) : QJsonValue(QJsonValue::Undefined); }
};

// Its position, as rows have always held it.
template <> struct TCampo<TTipoUsuario>
{
    static void Read(TTipoUsuario &f, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e)
    {
        // Starts outside both values, so a read that leaves n untouched is still rejected.
        qint32 n = -1;
        TJsonErrors erros;
        JsonFields::ReadInt32(n, v, p, erros);
        // Only 0 and 1 pass; 2 becomes a mismatch and the field keeps its value.
        if (!erros.isEmpty() || (n != tpCliente && n != tpAdm)) {
            JsonFields::Mismatch(p, u"0 or 1"_s, v, e);
            return;
        }
        f = static_cast<TTipoUsuario>(n);
    }
    // Written as its number, the form Read expects.
    static QJsonValue Write(TTipoUsuario f) { return static_cast<int>(f); }
};

// One line of the table: the conversation's field and its member name.
template <auto Campo> TJsonMember Membro(const QString &nome)
{
    using F = std::remove_cvref_t<decltype(std::declval<TBotConversa &>().*Campo)>;
    // F is the field's type without const or reference, so each line picks its TCampo at compile
    // time.
    return TJsonMember{nome,
                       [](TJsonRecord &r, const QJsonValue &v, const TJsonPath &p, TJsonErrors &e) {
                           // Relies on r being a TDadosConversa, the record this table is built
                           // for.
                           TCampo<F>::Read(static_cast<TDadosConversa &>(r).Conversa().*Campo, v, p, e);
                       },
                       [](const TJsonRecord &r) -> QJsonValue {
                           return TCampo<F>::Write(static_cast<const TDadosConversa &>(r).Conversa().*Campo);
                       }};
}

} // namespace

TDadosConversa::TDadosConversa(TBotConversa &conversa)
    : FConversa(&conversa)
{}

TDadosConversa::TDadosConversa(const TBotConversa &conversa)
    // Only ToJsonObject is called on such a record, and writing reads the fields only.
    : FConversa(const_cast<TBotConversa *>(&conversa))
{}

const TJsonMemberTable &TDadosConversa::StaticJsonMembers()
{
    using C = TBotConversa;
    // Built on the first call and reused; a field of a type without its own TCampo falls back to
    // TJsonField.
    static const TJsonMemberTable table({
        Membro<&C::TipoUsuario>(u"tipoUsuario"_s),
        Membro<&C::Telefone>(u"telefone"_s),
        Membro<&C::IDMensagem>(u"idMensagem"_s),
        Membro<&C::IdsMensagem>(u"idsMensagem"_s),
        Membro<&C::Nome>(u"nome"_s),
        Membro<&C::Responsavel>(u"responsavel"_s),
        Membro<&C::Descricao>(u"descricao"_s),
        Membro<&C::Pergunta>(u"pergunta"_s),
        Membro<&C::Resposta>(u"resposta"_s),
        Membro<&C::Lat>(u"lat"_s),
        Membro<&C::Lng>(u"lng"_s),
        Membro<&C::LatOrigem>(u"latOrigem"_s),
        Membro<&C::LngOrigem>(u"lngOrigem"_s),
        Membro<&C::LatDestino>(u"latDestino"_s),
        Membro<&C::LngDestino>(u"lngDestino"_s),
        Membro<&C::Listaendereco_aux>(u"candidatos"_s),
        Membro<&C::CidadeOrigem>(u"cidadeOrigem"_s),
        Membro<&C::RuaOrigem>(u"ruaOrigem"_s),
        Membro<&C::NumeroOrigem>(u"numeroOrigem"_s),
        Membro<&C::BairroOrigem>(u"bairroOrigem"_s),
        Membro<&C::RuaDestino>(u"ruaDestino"_s),
        Membro<&C::NumeroDestino>(u"numeroDestino"_s),
        Membro<&C::BairroDestino>(u"bairroDestino"_s),
        Membro<&C::CidadeDestino>(u"cidadeDestino"_s),
        Membro<&C::Forma_pagto>(u"formaPagto"_s),
        Membro<&C::Apelido>(u"apelido"_s),
        Membro<&C::Complemento>(u"complemento"_s),
        Membro<&C::IDEntrega>(u"idEntrega"_s),
        Membro<&C::Data>(u"data"_s),
        Membro<&C::EnderecoCliente>(u"enderecoCliente"_s),
        Membro<&C::EnderecoColeta>(u"enderecoColeta"_s),
        Membro<&C::EnderecoEntrega>(u"enderecoEntrega"_s),
        Membro<&C::IDInc>(u"idInc"_s),
        Membro<&C::Km>(u"km"_s),
        Membro<&C::Valor>(u"valor"_s),
        Membro<&C::Usuario>(u"usuario"_s),
        Membro<&C::Cliente>(u"cliente"_s),
        Membro<&C::Opcaoentrega>(u"opcaoEntrega"_s),
        Membro<&C::Tipo_calculo>(u"tipoCalculo"_s),
        Membro<&C::AvisoSemNumero>(u"avisoSemNumero"_s),
        Membro<&C::AvisoFila>(u"avisoFila"_s),
    });
    return table;
}
