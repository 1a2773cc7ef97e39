/*
 * Prices a run from its distance using the tabela_valor_raio bands, and builds a customer's
 * address line. Both methods run on the shared qaux dataset.
 */
#include "BotDAO.h"

#include <cmath>

double TBotDAO::RetornaValorFrete(double km, qint32 cliente)
{
    // The band is looked up at the nearest hundredth of a km (half to even), divided exactly by
    // the server. A distance that is no number matches no band.
    const double centesimos = std::nearbyint(km * 100);
    // NaN, infinite or huge distances return 0 before any query, the same as a distance matching
    // no band. The bound also keeps the cast to qint64 in range.
    if (!std::isfinite(centesimos) || std::fabs(centesimos) > 1e15)
        return 0;
    // For example, 7.5 km gives 750, and the band test compares 750/100 against km1 and km2.
    const QString D = QString::number(static_cast<qint64>(centesimos));
    const QString C = QString::number(cliente);

    qaux.Close();
    // A row passes if it belongs to this customer or to no customer (null or 0). Ordering by
    // customer descending then puts the customer's own band ahead of the general one.
    qaux.SetSQL(QStringLiteral("select t.valor   from tabela_valor_raio t  where (") + D +
                QStringLiteral("/100) between t.km1 and t.km2 ") +
                QStringLiteral("   and case when (coalesce(t.cliente, 0) = ") + C +
                QStringLiteral(") then coalesce(t.cliente, 0) = ") + C +
                QStringLiteral(" else coalesce(t.cliente, 0) = 0 end ") +
                QStringLiteral(" order by coalesce(t.cliente, 0) desc limit 1 "));
    qaux.Open();
    const double valor = qaux.IsEmpty() ? 0.0 : qaux.FieldByName(QStringLiteral("valor")).AsFloat();
    qaux.Close();
    return valor;
}

QString TBotDAO::retornaEnderecoCliente(qint32 cliente)
{
    qaux.Close();
    qaux.SetSQL(QStringLiteral("select cliente.endereco, cliente.numero, bairro.nome as nomebairro, "
                               "cliente.complemento, cidade.nome as nomecidade from cliente left outer join "
                               "bairro on bairro.codigo = cliente.bairro left outer join cidade on "
                               "cidade.codigo = cliente.cidade where cliente.codigo = ") +
                QString::number(cliente));
    qaux.Open();
    // Joined as street, number, district and city, separated by commas.
    const QString endereco = qaux.FieldByName(QStringLiteral("endereco")).AsString() + QStringLiteral(", ") +
                             qaux.FieldByName(QStringLiteral("numero")).AsString() + QStringLiteral(", ") +
                             qaux.FieldByName(QStringLiteral("nomebairro")).AsString() +
                             QStringLiteral(", ") + qaux.FieldByName(QStringLiteral("nomecidade")).AsString();
    qaux.Close();
    return endereco;
}
