#include "bot/Dialogo.h"

#include "bot/BotLogging.h"
#include "bot/MensagensBot.h"
#include "bot/RequisitosConversa.h"
#include "data/BotDAO.h"
#include "geo/Distance.h"
#include "services/FormatSettings.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Base64 in lines of 76 characters, each ended by CR LF, as the picture is sent.
QString Base64EmLinhas(const QByteArray &dados)
{
    const QByteArray base64 = dados.toBase64();
    QString texto;
    texto.reserve(base64.size() + base64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < base64.size(); i += 76)
        texto += QString::fromLatin1(base64.mid(i, 76)) + u"\r\n"_s;
    return texto;
}

// "latitude,longitude" with "." decimals, whatever the regional settings.
QString Ponto(double latitude, double longitude)
{
    return FloatToStr(latitude).replace(u',', u'.') + u',' + FloatToStr(longitude).replace(u',', u'.');
}

// The distance as shown to the customer, read back: the run is priced and recorded with the
// figure the customer saw, also from 1.000 km on.
double DistanciaMostrada(QString texto)
{
    texto.remove(FormatSettings().ThousandSeparator);
    double km = 0;
    return TryStrToFloat(texto, km) ? km : 0;
}

} // namespace

void TDialogo::Enviar_endereco()
{
    const QByteArray imagem = FDao.MostrarEndereco();
    const QString legenda = MensagensBot::Endereco();
    if (imagem.isEmpty()) {
        // No picture registered yet: the caption alone still carries the menu.
        EnviarMensagem(1, legenda);
        return;
    }
    if (OnMostrarEndereco)
        OnMostrarEndereco(imagem);
    EnviarMensagem(1, legenda, Base64EmLinhas(imagem), 0);
}

void TDialogo::EnviarMenu_Observacoes()
{
    TBotConversa &c = *conversaAtual;
    const QString modo = Parametro(u"lisqueta_calculokm"_s);
    // Read now: while the distance is out, the parameter row may be reopened by others.
    const QString tempoColeta = Parametro(u"lisqueta_tempocoleta"_s);
    if ((modo == u"R"_s || modo == u"G"_s) &&
        !(pontoValido(c.LatOrigem, c.LngOrigem) && pontoValido(c.LatDestino, c.LngDestino))) {
        // A missing point would price the run from coordinates 0: the company takes it instead.
        RegistrarFalha(u"DISTANCIA SEM COORDENADAS"_s, u"EnviarMenu_Observacoes"_s);
        EnviarMensagem(0, MensagensBot::FalhaDistancia(ContatoEmpresa()));
        return;
    }
    if (modo == u"R"_s) {
        MostrarObservacoes(
            FormatFloat(u"#,##0.00"_s, calcDistancia(c.LatOrigem, c.LngOrigem, c.LatDestino, c.LngDestino)),
            tempoColeta);
    } else if (modo == u"G"_s) {
        TBotConversa *conversa = &c;
        calcDistanciaGoogleAsync(
            Ponto(c.LatOrigem, c.LngOrigem), Ponto(c.LatDestino, c.LngDestino), Parametro(u"google_chave"_s),
            conversa, [this, retomar = Retomada(conversa), tempoColeta](const TLeituraDistancia &km) {
                retomar([this, km, tempoColeta] {
                    MostrarObservacoes(FormatFloat(u"#,##0.0"_s, km()), tempoColeta);
                });
            });
        conversa->Estacionar();
    } else {
        EnviarMensagem(0, MensagensBot::FalhaDistancia(ContatoEmpresa()));
    }
}

void TDialogo::MostrarObservacoes(const QString &distancia, const QString &tempoColeta)
{
    TBotConversa &c = *conversaAtual;
    c.Km = DistanciaMostrada(distancia);
    const bool calculado = c.Tipo_calculo == u"AUTOMATICO"_s;
    if (calculado)
        c.Valor = FDao.RetornaValorFrete(c.Km, c.Cliente);
    EnviarMensagem(8, MensagensBot::Observacoes(distancia, calculado, c.Valor, tempoColeta));
}

TDadosEntrega TDialogo::DadosDaEntrega() const
{
    const TBotConversa &c = *conversaAtual;
    TDadosEntrega entrega;
    entrega.Apelido = c.Apelido;
    entrega.Nome = c.Nome;
    entrega.Complemento = c.Complemento;
    entrega.Responsavel = c.Responsavel;
    entrega.Cliente = c.Cliente;
    entrega.Data = c.Data.date();
    entrega.Valor = c.Valor;
    entrega.Km = c.Km;
    entrega.EnderecoColeta = c.EnderecoColeta;
    entrega.EnderecoEntrega = c.EnderecoEntrega;
    entrega.LatOrigem = c.LatOrigem;
    entrega.LngOrigem = c.LngOrigem;
    entrega.LatDestino = c.LatDestino;
    entrega.LngDestino = c.LngDestino;
    entrega.Forma_pagto = c.Forma_pagto;
    return entrega;
}

void TDialogo::EnviarMenu_etapaFinal()
{
    TBotConversa &c = *conversaAtual;
    TDadosEntrega entrega = DadosDaEntrega();
    const QTime agora = QTime::currentTime();
    entrega.Hora = QTime(agora.hour(), agora.minute(), agora.second());
    // Not straight into IDEntrega: a raise would leave the number of this contact's previous run.
    qint32 id = 0;
    // Last line of defence: whatever led here, a run without these is refused like one the ERP refused.
    QString falha = RequisitosConversa::ParaRegistrar(c);
    if (falha.isEmpty()) {
        falha = u"o ERP nao devolveu o numero da entrega"_s;
        try {
            id = FDao.insereEntrega(entrega);
        } catch (const EDAOIncerto &) {
            // Maybe recorded: never inserted again, looked up once the ERP answers (ResolverRegistro);
            // meanwhile the customer hears of the instability.
            c.HoraRegistro = entrega.Hora;
            throw;
        } catch (const std::exception &e) {
            falha = QString::fromUtf8(e.what());
        }
    }
    ConfirmarRegistro(id, falha);
}

void TDialogo::ResolverRegistro()
{
    TBotConversa &c = *conversaAtual;
    TDadosEntrega entrega = DadosDaEntrega();
    entrega.Hora = c.HoraRegistro;
    // Raises while the ERP is still away: the lookup waits for the next chance.
    const qint32 id = FDao.procuraEntrega(entrega);
    c.HoraRegistro = QTime();
    qCInfo(lcBot).noquote() << "run of" << c.ID
                            << "with an unknown outcome:" << (id > 0 ? "found" : "not found");
    ConfirmarRegistro(id, u"o ERP nao respondeu ao registro e a entrega nao foi encontrada"_s);
}

void TDialogo::ConfirmarRegistro(qint32 id, const QString &falha)
{
    TBotConversa &c = *conversaAtual;
    c.IDEntrega = qMax(id, 0);
    if (c.IDEntrega == 0) {
        // Never a summary for a run that is not in the ERP: the customer would wait for a courier
        // nobody sends.
        RegistrarFalha(u"ENTREGA NAO REGISTRADA: "_s + falha, u"EnviarMenu_etapaFinal"_s);
        EnviarMensagem(0, MensagensBot::FalhaRegistro(ContatoEmpresa()));
        return;
    }

    MensagensBot::TResumoEntrega resumo;
    resumo.IDEntrega = c.IDEntrega;
    resumo.Responsavel = c.Responsavel;
    resumo.Valor = c.Valor;
    resumo.TempoColeta = Parametro(u"lisqueta_tempocoleta"_s);
    resumo.EnderecoColeta = c.EnderecoColeta;
    resumo.EnderecoEntrega = c.EnderecoEntrega;
    resumo.Complemento = c.Complemento;
    resumo.Apelido = c.Apelido;
    const QString texto = MensagensBot::Resumo(resumo);

    c.SetSituacao(TSituacaoConversa::saEmAtendimento);
    const QString imagem = QDir(PastaPrograma).filePath(u"imagens/enviado.jpg"_s);
    if (QFileInfo(imagem).isFile())
        EnviarMensagem(0, texto, imagem, 1);
    else
        EnviarMensagem(0, texto);
}

void TDialogo::Retorno_consultaEntrega(const QString &numero)
{
    TBotConversa &c = *conversaAtual;
    bool cabe = false;
    const qint32 entrega = numero.toInt(&cabe);
    QString status;
    try {
        if (cabe)
            status = FDao.verificaStatusEntrega(entrega, c.Cliente);
    } catch (const EDAOInacessivel &) {
        // The ERP is down: the customer is asked to try again and stays at this step.
        throw;
    } catch (const std::exception &e) {
        // A query that failed is neither "not found" (the number may be right) nor silence.
        RegistrarFalha(u"CONSULTA DA ENTREGA "_s + numero + u" FALHOU: "_s + QString::fromUtf8(e.what()),
                       u"Retorno_consultaEntrega"_s);
        EnviarMensagem(0, MensagensBot::FalhaConsulta(ContatoEmpresa()));
        return;
    }
    if (!status.isEmpty()) {
        EnviarMensagem(1, MensagensBot::StatusEncontrado(status));
        return;
    }
    QString decimal = numero;
    while (decimal.size() > 1 && decimal.startsWith(u'0'))
        decimal.remove(0, 1);
    EnviarMensagem(20, MensagensBot::StatusNaoEncontrado(decimal));
}
