#pragma once

#include "whatsapp/ClassPadrao.h"
#include "whatsapp/ContactRecords.h"

#include <QStringList>

// Every contact of the account: {"result":[ contact, ... ]}.
class TRetornoAllContacts final : public TClassPadraoList<TContactClass>
{
    PAKUMO_JSON_RECORD(TRetornoAllContacts)

public:
    TRetornoAllContacts();
    explicit TRetornoAllContacts(const QString &pAJsonString);
    ~TRetornoAllContacts() override;
};

// The account's groups, one identifier per line, cut out of {"result":["id1","id2"]}.
class TRetornoAllGroups final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TRetornoAllGroups)

public:
    TRetornoAllGroups();
    explicit TRetornoAllGroups(const QString &pAJsonString);
    ~TRetornoAllGroups() override;

    const QStringList &Numbers() const { return FNumbers; }

private:
    QStringList FNumbers;
};

// A group's administrators, one identifier per line, cut out of the payload like the groups.
class TRetornoAllGroupAdmins final : public TClassPadrao
{
    PAKUMO_JSON_RECORD(TRetornoAllGroupAdmins)

public:
    TRetornoAllGroupAdmins();
    explicit TRetornoAllGroupAdmins(const QString &pAJsonString);
    ~TRetornoAllGroupAdmins() override;

    const QStringList &Numbers() const { return FNumbers; }

private:
    QStringList FNumbers;
};

// A group's participants; result is the value of the payload's "result" as JSON text. Not a
// TClassPadrao: it keeps neither its text nor an answer type.
class TClassAllGroupContacts final : public TJsonRecord
{
    PAKUMO_JSON_RECORD(TClassAllGroupContacts)

public:
    TClassAllGroupContacts();
    TClassAllGroupContacts(const QString &pAJsonString, TJsonOptions PJsonOption);
    ~TClassAllGroupContacts() override;

    static std::unique_ptr<TClassAllGroupContacts> FromJsonString(const QString &pAJsonString);
    QString ToJsonString() const;

    PAKUMO_MEMBER(QString, result);
};
