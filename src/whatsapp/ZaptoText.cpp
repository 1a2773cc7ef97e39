/*
 * Keeps one process-wide table of the driver's texts behind a mutex and fills it for a chosen
 * language. The table is a function-local static created on first use, with only the component
 * caption set. Text and Install are its only reader and writer; each checks the key's range, then
 * copies or assigns one slot under the lock. SetTranslator always installs the Portuguese table
 * first and then lays English or Spanish over it. Each language table is built once and cached in
 * its own static, and a null slot in any table leaves the key's current text alone.
 */
#include "whatsapp/ZaptoText.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

using namespace Qt::StringLiterals;

namespace {

using TextTable = std::array<QString, TZaptoTextCount>;

// Namespace-scope constant built during static initialization. The three builders append it to the
// engine-version message when they first run.
const QString kProjectPage = u"https://github.com/pakumo/pakumo"_s;
// Appended to the end of the script-version message in each language's table.
const QString kProjectIssues = u"https://github.com/pakumo/pakumo/issues"_s;

// Keeps the lock and the texts it guards in one object, so both are created together on first use
// and last for the whole process.
struct CurrentTexts
{
    QMutex mutex;
    TextTable texts;

    // The other slots are default-constructed and therefore null. Until a language is installed,
    // Text returns a null string for every key except the caption.
    CurrentTexts() { texts[Tx_ComponentCaption] = u"TZapto component"_s; }
};

// C++ initialises a function-local static exactly once, even with concurrent first calls. Callers
// in other translation units can therefore use the table without depending on static
// initialization order.
CurrentTexts &current()
{
    static CurrentTexts table;
    return table;
}

// A null text means "no text in this language": the key keeps what it had.
void installAll(const TextTable &texts)
{
    // The slot index equals the key's enum value, so casting i back to TZaptoTextKey addresses the
    // same key. Each Install takes the lock on its own. A reader running between two calls can see
    // the previous language for keys not yet reached.
    for (int i = 0; i < TZaptoTextCount; ++i) {
        const QString &text = texts[static_cast<std::size_t>(i)];
        // Only a default-constructed (null) slot is skipped. An assigned empty literal would still
        // be installed and blank the key. Example: Spanish leaves Tx_AttachmentFolder null, so the
        // folder name stays "TZaptoAnexos" from the Portuguese pass.
        if (!text.isNull())
            TZaptoText::Install(static_cast<TZaptoTextKey>(i), text);
    }
}

// Assigns every key from Tx_NotAfterInit to Tx_NetConfirm. Installing it therefore overwrites the
// whole table, and it is the baseline that the other languages are laid over.
TextTable portugueseTexts()
{
    TextTable t;
    t[Tx_NotAfterInit] = u"Não é possível realizar essa operação após a inicialização do componente"_s;
    t[Tx_ErrorConnectingComponent] = u"Erro ao conectar com componente"_s;
    t[Tx_ErrorCreatingBrowser] = u"Erro ao criar browser no CEF"_s;
    t[Tx_NotConnected] = u"Você não está conectado ao Servidor de serviço"_s;
    t[Tx_ConsoleWithoutScript] = u"Console ainda não obteve os comandos de ZAPTO JS"_s;
    // Carries two %s placeholders, filled by the caller in this order: the required version first,
    // then the identified one. The embedded CR LF pairs put each on its own line.
    t[Tx_EngineVersionIncompatible] =
        u"Sua versão do CEF4 não é compatível, por favor, atualize suas biblioteca em "_s + kProjectPage +
        u"\r\nVersão requerida: %s\r\nVersão identificada: %s"_s;
    t[Tx_LowBatteryRange] = u"O valor deve estar entre 5 e 90"_s;
    t[Tx_QrStyleAfterInit] = u"Não é possível realizar essa operação após a inicialização do componente"_s;
    t[Tx_ScriptVersionIncompatible] =
        u"Sua versão do componente TZapto não é compatível com o novo JavaScript, por favor, atualize suas "
        u"biblioteca em "_s +
        kProjectIssues;
    t[Tx_ScriptDownloadError] = u"Erro de servidor WEB. Não foi possível receber a atualização do JS.ABR"_s;
    t[Tx_SameCommandTooSoon] = u"Enviando o mesmo comando em um intervalo pequeno"_s;
    t[Tx_UnrecognisedReturn] = u"Retorno JS.ABR não conhecido"_s;
    t[Tx_OnGetQrCodeMissing] = u"OnGetQrCode não foi definido"_s;
    t[Tx_ShuttingDownWait] = u"Aguarde.. Finalizando o serviço.."_s;
    t[Tx_ClosingThreads] = u"Finalizando todas as threads com segurança"_s;
    t[Tx_ConfirmQuit] = u"Deseja Finalizar a aplicação?"_s;
    t[Tx_QrLoading] = u"Carregando QR Code..."_s;
    t[Tx_QrPointPhone] = u"Aponte seu celular agora!"_s;
    t[Tx_QrCancelLogin] = u"Cancelar entrada ao Servidor de serviço?"_s;
    t[Tx_InvalidNumber] = u"Número inválido"_s;
    t[Tx_NotInDesignMode] = u"Não é possível modificar em Modo Designer"_s;
    t[Tx_MethodAfterInit] = u"Método não pode ser modificado após TZapto Inicializado"_s;
    t[Tx_NoContactsToExport] = u"Não existem contatos a serem exportados"_s;
    // The single %s is where the caller puts the target path.
    t[Tx_ContactsSaveFailed] = u"Não foi possivel salvar os contatos em %s"_s;
    t[Tx_FormNotFound] = u"Erro ao localizar FORM"_s;
    t[Tx_InvalidPath] = u"O caminho %s é inválido"_s;
    t[Tx_GlobalEngineMissing] =
        u"A classe GLOBALCEF não foi definida no código de inicialização do programa"_s;
    t[Tx_ClosingApplication] = u"Aguarde... Finalizando aplicação"_s;
    // The caller puts the file detail in place of %s, inside the parentheses.
    t[Tx_FileError] = u"Erro no arquivo repassado (%s)"_s;
    t[Tx_UnidentifiedError] = u"Erro Desconhecido"_s;
    t[Tx_ComponentCaption] = u"Componente TZapto Brasil"_s;
    t[Tx_InitializingWait] = u"Aguarde.. Inicializando comunicação"_s;
    t[Tx_UnrecognisedClass] = u"Classe Desconhecida"_s;
    t[Tx_SslLibrariesMissing] = u"Seu computador não possui as DLLs \"libeay32.dll\" e \"ssleay32.dll\". "
                                u"Para continuar coloque as DLL "
                                u"na pasta system ou dentro do diretório da aplicação."_s;
    // Ends without punctuation or a trailing space; the caller supplies whatever follows it.
    t[Tx_ExportedFrom] = u"Exportado do Componente TZapto em"_s;
    t[Tx_ContactMuted] = u"Contato Silenciado"_s;
    t[Tx_CapturedAt] = u"Capturado em:"_s;
    t[Tx_PreviousLoginClosing] =
        u"A sessão anterior ainda está sendo finalizada, tente novamente mais tarde"_s;
    // These twelve status texts read exactly like the strings StatusFixedText returns. Unlike
    // those, they change when another language is installed.
    t[Tx_StatusConnectedOk] = u"Conectado com sucesso ao Servidor de serviço"_s;
    t[Tx_StatusInitializing] = u"Inicializando Servidor de serviço"_s;
    t[Tx_StatusNotConnected] = u"Não Conectado ao Servidor de serviço e TZapto"_s;
    t[Tx_StatusDisconnected] = u"Desconectado do Servidor de serviço e TZapto "_s;
    t[Tx_StatusServerConnected] = u"Servidor de serviço Conectado"_s;
    t[Tx_StatusEndedByPhone] = u"Sessão finalizada via Celular"_s;
    t[Tx_StatusConnecting] = u"Aguarde, Conectando ao Servidor de serviço"_s;
    t[Tx_StatusPhoneOff] = u"Erro ao conectar, Telefone desligado"_s;
    t[Tx_StatusWaitingQr] = u"Aguardando leitura QR Code"_s;
    t[Tx_StatusTimeOut] = u"Erro ao conectar (TimeOut)"_s;
    t[Tx_StatusDestroying] = u"Destruindo e fechando Tzapto"_s;
    t[Tx_StatusFinished] = u"TZapto finalizado"_s;
    t[Tx_NothingToSend] = u"Não existe nenhum conteúdo a ser enviado na mensagem"_s;
    t[Tx_ObjectTypeMismatch] = u"Tipo de objeto não é compatível"_s;
    t[Tx_DataSetWithoutConnection] = u"Tipo de DataSet não possui Conexão com Banco de dados"_s;
    t[Tx_ConnectionNotLinked] = u"Conexão Nao vinculada"_s;
    t[Tx_InvalidAssignment] = u"Atribuição Inválida(já esta em uso por outro objeto)"_s;
    t[Tx_DeveloperNotice] = u"Aviso ao Desenvolvedor VIA IDE"_s;
    // A folder name rather than a message. Switching language changes the name callers get, for
    // example "TZaptoAnexos" here and "TZaptoAttachment" in English.
    t[Tx_AttachmentFolder] = u"TZaptoAnexos"_s;
    // Ends with a space because the caller appends the directory path directly.
    t[Tx_CreateFolderError] = u"Erro ao criar diretório em "_s;
    t[Tx_SaveAttachmentError] = u"Erro ao salvar arquivo em anexo à mensagem"_s;
    t[Tx_EngineNotInitialized] =
        u"O componente GlobalCEFApp não foi inicializado no código de inicialização do programa. "
        u"Veja o código de inicialização do aplicativo de demonstração"_s;
    // The four memory labels end in ": " so the caller can append the number directly.
    t[Tx_MemUsed] = u"Memória usada pela Aplicação: "_s;
    t[Tx_MemTotal] = u"Memória total: "_s;
    t[Tx_MemAvailable] = u"Memória física disponível: "_s;
    t[Tx_MemLoad] = u"Mémoria Carregada: "_s;
    // The Tx_Net keys are captions and prompts of the LAN settings dialogue; Tx_NetConfirm is its
    // apply question.
    t[Tx_NetCaption] = u"Configuração de LAN"_s;
    t[Tx_NetType] = u"Tipo:"_s;
    t[Tx_NetProtocol] = u"Protocolo:"_s;
    t[Tx_NetServer] = u"Servidor:"_s;
    t[Tx_NetPort] = u"Porta:"_s;
    t[Tx_NetUser] = u"Usuário:"_s;
    t[Tx_NetPassword] = u"Senha:"_s;
    t[Tx_NetScript] = u"Script de Configuração Automática:"_s;
    t[Tx_NetBypass] = u"Não usar proxy nos endereços: (use ponto-e-vírgula para separar entradas)"_s;
    t[Tx_NetMaxConnections] = u"Número máximo de conexões por proxy:"_s;
    t[Tx_NetHeaders] = u"Personalização de Cabeçalhos:"_s;
    t[Tx_NetHeaderName] = u"Nome \"Variável\":"_s;
    t[Tx_NetHeaderValue] = u"Valor \"Variável\":"_s;
    t[Tx_NetSave] = u"Salvar"_s;
    t[Tx_NetCancel] = u"Cancelar"_s;
    t[Tx_NetConfirm] = u"Deseja realmente aplicar essas configurações?"_s;
    return t;
}

// Assigns every key, just as the Portuguese builder does. Installing it after the Portuguese pass
// replaces every text.
TextTable englishTexts()
{
    TextTable t;
    t[Tx_NotAfterInit] =
        u"It is not possible to perform this operation after the component has been initialized"_s;
    t[Tx_ErrorConnectingComponent] = u"Error connecting to the component"_s;
    t[Tx_ErrorCreatingBrowser] = u"Error creating the browser in CEF"_s;
    t[Tx_NotConnected] = u"You are not connected to the service server"_s;
    t[Tx_ConsoleWithoutScript] = u"Console has not received the ZAPTO JS commands yet"_s;
    // Same two %s placeholders in the same order as the Portuguese text, so one formatting call
    // serves all languages.
    t[Tx_EngineVersionIncompatible] =
        u"Your CEF4 version is not compatible, please update your library at "_s + kProjectPage +
        u"\r\nRequired version: %s\r\nIdentified version: %s"_s;
    t[Tx_LowBatteryRange] = u"The value must be between 5 and 90"_s;
    t[Tx_QrStyleAfterInit] =
        u"It is not possible to perform this operation after the component has been initialized"_s;
    // The address is appended after "at " with no separator beyond the space in the literal.
    t[Tx_ScriptVersionIncompatible] = u"Your version of TZapto component is not compatible with the latest "
                                      u"JavaScript version, please update "
                                      u"your library at "_s +
                                      kProjectIssues;
    t[Tx_ScriptDownloadError] = u"WEB server error. Could not receive the JS.ABR update"_s;
    t[Tx_SameCommandTooSoon] = u"Sending the same command within a short interval"_s;
    t[Tx_UnrecognisedReturn] = u"Unknown JS.ABR return"_s;
    t[Tx_OnGetQrCodeMissing] = u"OnGetQrCode has not been defined"_s;
    t[Tx_ShuttingDownWait] = u"Wait.. TZapto is Terminating.."_s;
    t[Tx_ClosingThreads] = u"Safely terminating all threads"_s;
    t[Tx_ConfirmQuit] = u"Do you want to close the application?"_s;
    t[Tx_QrLoading] = u"Loading QRCode..."_s;
    t[Tx_QrPointPhone] = u"Point your phone now!"_s;
    t[Tx_QrCancelLogin] = u"Cancel service server? connection"_s;
    t[Tx_InvalidNumber] = u"Invalid Number"_s;
    t[Tx_NotInDesignMode] = u"Cannot be changed in Designer Mode"_s;
    t[Tx_MethodAfterInit] = u"Method cannot be changed after TZapto has been initialized"_s;
    t[Tx_NoContactsToExport] = u"There are no contacts to export"_s;
    t[Tx_ContactsSaveFailed] = u"Could not save the contacts to %s"_s;
    t[Tx_FormNotFound] = u"Error locating FORM"_s;
    t[Tx_InvalidPath] = u"The path %s is invalid"_s;
    t[Tx_GlobalEngineMissing] = u"The GLOBALCEF class is not defined in the program's start-up code"_s;
    t[Tx_ClosingApplication] = u"Wait... Closing the application"_s;
    t[Tx_FileError] = u"Error in the given file (%s)"_s;
    t[Tx_UnidentifiedError] = u"Unknown error"_s;
    t[Tx_ComponentCaption] = u"Brazil TZapto Component"_s;
    t[Tx_InitializingWait] = u"Wait .. Initializing TZapto"_s;
    t[Tx_UnrecognisedClass] = u"Unknown class"_s;
    t[Tx_SslLibrariesMissing] = u"Your computer does not have the DLLs \"libeay32.dll\" and "
                                u"\"ssleay32.dll\". To continue, place the DLLs "
                                u"in the system folder or in the application's folder."_s;
    t[Tx_ExportedFrom] = u"Exported from the TZapto Component on"_s;
    t[Tx_ContactMuted] = u"Contact Muted"_s;
    t[Tx_CapturedAt] = u"Captured on:"_s;
    t[Tx_PreviousLoginClosing] = u"The previous session is still being closed, please try again later"_s;
    t[Tx_StatusConnectedOk] = u"TZapto connected successfully to the service server"_s;
    t[Tx_StatusInitializing] = u"Initializing TZapto to service server"_s;
    t[Tx_StatusNotConnected] = u"Not connected to service server and TZapto"_s;
    t[Tx_StatusDisconnected] = u"Disconnected from service server and TZapto "_s;
    t[Tx_StatusServerConnected] = u"Service server connected"_s;
    t[Tx_StatusEndedByPhone] = u"Session ended from the phone"_s;
    t[Tx_StatusConnecting] = u"Wait, connecting to the service server"_s;
    t[Tx_StatusPhoneOff] = u"Error connecting, phone is off"_s;
    t[Tx_StatusWaitingQr] = u"Waiting for the QR Code to be read"_s;
    t[Tx_StatusTimeOut] = u"Unabke to connect (TimeOut)"_s;
    t[Tx_StatusDestroying] = u"Destroying and closing the TZapto"_s;
    t[Tx_StatusFinished] = u"TZapto has been terminated"_s;
    t[Tx_NothingToSend] = u"There is no content to send in this message"_s;
    t[Tx_ObjectTypeMismatch] = u"Object type is not compatible"_s;
    t[Tx_DataSetWithoutConnection] = u"DataSet type has no database connection"_s;
    t[Tx_ConnectionNotLinked] = u"Connection not linked"_s;
    t[Tx_InvalidAssignment] = u"Invalid assignment(already in use by another object)"_s;
    t[Tx_DeveloperNotice] = u"Developer notice VIA IDE"_s;
    // The attachment folder name also changes with the language, so a language switch makes
    // callers use a different folder.
    t[Tx_AttachmentFolder] = u"TZaptoAttachment"_s;
    t[Tx_CreateFolderError] = u"Error creating directory in "_s;
    t[Tx_SaveAttachmentError] = u"Error saving file attached to message"_s;
    t[Tx_EngineNotInitialized] =
        u"The GlobalCEFApp component was not initialized in the program's start-up code. "
        u"See the start-up code of the demonstration application"_s;
    t[Tx_MemUsed] = u"Total memory used by this application: "_s;
    t[Tx_MemTotal] = u"Total memory: "_s;
    t[Tx_MemAvailable] = u"Available physical memory: "_s;
    t[Tx_MemLoad] = u"Memory load: "_s;
    t[Tx_NetCaption] = u"LAN settings"_s;
    t[Tx_NetType] = u"Type:"_s;
    t[Tx_NetProtocol] = u"Protocol:"_s;
    t[Tx_NetServer] = u"Server:"_s;
    t[Tx_NetPort] = u"Port:"_s;
    t[Tx_NetUser] = u"User:"_s;
    t[Tx_NetPassword] = u"Password:"_s;
    t[Tx_NetScript] = u"Automatic Configuration Script:"_s;
    t[Tx_NetBypass] = u"Do not use the proxy for these addresses: (use semicolons to separate entries)"_s;
    t[Tx_NetMaxConnections] = u"Maximum number of connections per proxy:"_s;
    t[Tx_NetHeaders] = u" Custom header: "_s;
    t[Tx_NetHeaderName] = u"Name \"Variable\":"_s;
    t[Tx_NetHeaderValue] = u"Value \"Variable\":"_s;
    t[Tx_NetSave] = u"Save"_s;
    t[Tx_NetCancel] = u"Cancel"_s;
    t[Tx_NetConfirm] = u"Do you really want to apply these settings?"_s;
    return t;
}

// Leaves four keys null: Tx_AttachmentFolder, Tx_CreateFolderError, Tx_SaveAttachmentError and
// Tx_EngineNotInitialized. installAll skips those slots, and the Portuguese texts installed just
// before stay in place.
TextTable spanishTexts()
{
    TextTable t;
    t[Tx_NotAfterInit] = u"No se puede realizar esta operación después de la inicialización del componente"_s;
    t[Tx_ErrorConnectingComponent] = u"Error al conectar con el componente"_s;
    t[Tx_ErrorCreatingBrowser] = u"Error al crear el navegador en CEF"_s;
    t[Tx_NotConnected] = u"No estás conectado al servidor de servicio"_s;
    t[Tx_ConsoleWithoutScript] = u"La consola aún no obtuvo los comandos de ZAPTO JS"_s;
    // Keeps the required-then-identified order of the two %s placeholders used by the other
    // languages.
    t[Tx_EngineVersionIncompatible] = u"Su versión de CEF4 no es compatible, actualice su biblioteca en "_s +
                                      kProjectPage +
                                      u"\r\nVersión requerida: %s\r\nVersión  identificada: %s"_s;
    t[Tx_LowBatteryRange] = u"El valor debe estar entre 5 y 90"_s;
    t[Tx_QrStyleAfterInit] =
        u"No se puede realizar esta operación después de la inicialización del componente"_s;
    t[Tx_ScriptVersionIncompatible] = u"Su versión del componente TZapto no es compatible con el nuevo "
                                      u"JavaScript, actualice sus bibliotecas "
                                      u"en "_s +
                                      kProjectIssues;
    t[Tx_ScriptDownloadError] =
        u"Error del servidor WEB. No fue posible recibir la actualización de JS.ABR"_s;
    t[Tx_SameCommandTooSoon] = u"Enviando el mismo comando en un intervalo pequeño"_s;
    t[Tx_UnrecognisedReturn] = u"Devuelve JS.ABR desconocido"_s;
    t[Tx_OnGetQrCodeMissing] = u"OnGetQrCode no fue definido"_s;
    t[Tx_ShuttingDownWait] = u"Espere... Terminando TZapto.."_s;
    t[Tx_ClosingThreads] = u"Finalizando todos los hilos con seguridad"_s;
    t[Tx_ConfirmQuit] = u"¿Desea cerrar la aplicación?"_s;
    t[Tx_QrLoading] = u"Capturando QRCode..."_s;
    t[Tx_QrPointPhone] = u"¡Apunte su teléfono ahora!"_s;
    t[Tx_QrCancelLogin] = u"¿Darse de baja del servidor de servicio?"_s;
    t[Tx_InvalidNumber] = u"Número inválido"_s;
    t[Tx_NotInDesignMode] = u"No se puede modificar en Modo Diseñador"_s;
    t[Tx_MethodAfterInit] = u"El método no se puede modificar después de inicializar TZapto"_s;
    t[Tx_NoContactsToExport] = u"No hay contactos para exportar"_s;
    t[Tx_ContactsSaveFailed] = u"No fue posible guardar los contactos en %s"_s;
    t[Tx_FormNotFound] = u"Error al localizar FORM"_s;
    t[Tx_InvalidPath] = u"La ruta %s no es válida"_s;
    t[Tx_GlobalEngineMissing] = u"La clase GLOBALCEF no está definida en el código de inicio del programa"_s;
    t[Tx_ClosingApplication] = u"Espere... Cerrando la aplicación"_s;
    t[Tx_FileError] = u"Error en el archivo proporcionado (%s)"_s;
    t[Tx_UnidentifiedError] = u"Error desconocido"_s;
    t[Tx_ComponentCaption] = u"Componente TZapto Brasil"_s;
    t[Tx_InitializingWait] = u"Espera ... Inicializando TZapto"_s;
    t[Tx_UnrecognisedClass] = u"Clase desconocida"_s;
    t[Tx_SslLibrariesMissing] = u"Su computadora no tiene las DLL \"libeay32.dll\" y \"ssleay32.dll\". Para "
                                u"continuar coloque las DLL en "
                                u"la carpeta system o dentro del directorio de la aplicación."_s;
    t[Tx_ExportedFrom] = u"Exportado del Componente TZapto en"_s;
    t[Tx_ContactMuted] = u"Contacto Silenciado"_s;
    t[Tx_CapturedAt] = u"Capturado en:"_s;
    t[Tx_PreviousLoginClosing] = u"La sesión anterior aún se está cerrando, inténtelo de nuevo más tarde"_s;
    t[Tx_StatusConnectedOk] = u"TZapto se conectó correctamente al servidor de servicio"_s;
    t[Tx_StatusInitializing] = u"Inicializando TZapto al servidor de servicio"_s;
    t[Tx_StatusNotConnected] = u"No conectado al servicio y al servidor TZapto"_s;
    t[Tx_StatusDisconnected] = u"Desconectado del servidor de servicio y TZapto "_s;
    t[Tx_StatusServerConnected] = u"Servidor de servicio conectado"_s;
    t[Tx_StatusEndedByPhone] = u"Sesión finalizada desde el celular"_s;
    t[Tx_StatusConnecting] = u"Espere, conectando al servidor de servicio"_s;
    t[Tx_StatusPhoneOff] = u"Error al conectar, teléfono apagado"_s;
    t[Tx_StatusWaitingQr] = u"Esperando la lectura del código QR"_s;
    t[Tx_StatusTimeOut] = u"Error al conectar (TimeOut)"_s;
    t[Tx_StatusDestroying] = u"Destruyendo y cerrando la aplicación"_s;
    t[Tx_StatusFinished] = u"TZapto terminado"_s;
    t[Tx_NothingToSend] = u"No hay contenido para enviar en el mensaje"_s;
    t[Tx_ObjectTypeMismatch] = u"El tipo de objeto no es compatible"_s;
    t[Tx_DataSetWithoutConnection] = u"El tipo de DataSet no tiene conexión con la base de datos"_s;
    t[Tx_ConnectionNotLinked] = u"Conexión no vinculada"_s;
    t[Tx_InvalidAssignment] = u"Asignación inválida(ya está en uso por otro objeto)"_s;
    t[Tx_DeveloperNotice] = u"Aviso al desarrollador VÍA IDE"_s;
    // No Spanish texts: Tx_AttachmentFolder, Tx_CreateFolderError, Tx_SaveAttachmentError and
    // Tx_EngineNotInitialized stay in Portuguese.
    t[Tx_MemUsed] = u"Memoria total utilizada por esta aplicación: "_s;
    t[Tx_MemTotal] = u"Memoria total: "_s;
    t[Tx_MemAvailable] = u"Memoria física disponible: "_s;
    t[Tx_MemLoad] = u"Carga de memoria: "_s;
    t[Tx_NetCaption] = u"Configuración de LAN"_s;
    t[Tx_NetType] = u"Tipo:"_s;
    t[Tx_NetProtocol] = u"Protocolo:"_s;
    t[Tx_NetServer] = u"Servidor:"_s;
    t[Tx_NetPort] = u"Port:"_s;
    t[Tx_NetUser] = u"Usuario:"_s;
    t[Tx_NetPassword] = u"Contraseña:"_s;
    t[Tx_NetScript] = u"Script de Configuración Automática:"_s;
    t[Tx_NetBypass] = u"No usar proxy en las direcciones: (use punto y coma para separar entradas)"_s;
    t[Tx_NetMaxConnections] = u"Número máximo de conexiones por proxy:"_s;
    t[Tx_NetHeaders] = u" Cabeceras personalizadas: "_s;
    t[Tx_NetHeaderName] = u"Nombre \"Variable\":"_s;
    t[Tx_NetHeaderValue] = u"Valor \"Variable\":"_s;
    t[Tx_NetSave] = u"Guardar"_s;
    t[Tx_NetCancel] = u"Cancelar"_s;
    t[Tx_NetConfirm] = u"¿Realmente desea aplicar esta configuración?"_s;
    return t;
}

} // namespace

// Returns a copy of the slot, taken under the lock. A later Install replaces the slot but does not
// change a string already returned. A key outside 0..TZaptoTextCount-1, which can only arrive
// through a cast, gives a null string.
QString TZaptoText::Text(TZaptoTextKey PKey)
{
    const int index = static_cast<int>(PKey);
    // The enum has an int base, so any int can be cast into it. This check keeps the array index
    // in range.
    if (index < 0 || index >= TZaptoTextCount)
        return QString();
    CurrentTexts &table = current();
    QMutexLocker lock(&table.mutex);
    return table.texts[static_cast<std::size_t>(index)];
}

// An out-of-range key is ignored without any report. Any text, empty ones included, replaces the
// slot; the null filter lives only in installAll.
void TZaptoText::Install(TZaptoTextKey PKey, const QString &PText)
{
    const int index = static_cast<int>(PKey);
    if (index < 0 || index >= TZaptoTextCount)
        return;
    CurrentTexts &table = current();
    QMutexLocker lock(&table.mutex);
    table.texts[static_cast<std::size_t>(index)] = PText;
}

void TTranslatorZapto::SetTranslator(TLanguageZapto PLanguage)
{
    // Portuguese always goes in first, so switching back restores every key.
    LanguageDefault();
    // Example: English active, then Spanish chosen. The Portuguese pass resets all keys, and
    // Spanish then overwrites all but its four null slots. Tx_AttachmentFolder becomes
    // "TZaptoAnexos", not the English name left from before.
    switch (PLanguage) {
    case TL_English:
        LanguageEnglish();
        break;
    case TL_Espanol:
        LanguageEspanol();
        break;
    case TL_Farsi:
        LanguageFarsi();
        break;
    // The Portuguese table is already in place from the call above. Any value outside the four
    // cases also ends with the Portuguese texts.
    case TL_Portugues_BR:
        break;
    }
}

void TTranslatorZapto::LanguageDefault()
{
    // Built on the first call and kept; later calls only reinstall the cached table under the
    // per-key lock.
    static const TextTable texts = portugueseTexts();
    installAll(texts);
}

void TTranslatorZapto::LanguageEnglish()
{
    // The English table is likewise built once and reinstalled on every later switch to English.
    static const TextTable texts = englishTexts();
    installAll(texts);
}

void TTranslatorZapto::LanguageEspanol()
{
    // Built once; its null slots are skipped on every install.
    static const TextTable texts = spanishTexts();
    installAll(texts);
}

void TTranslatorZapto::LanguageFarsi()
{
    // No Farsi texts: the Portuguese ones stay.
}
