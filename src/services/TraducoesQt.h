#pragma once

// Installs Qt's own Brazilian Portuguese texts (standard buttons, file dialog, network errors) from
// the system's Qt translations, and makes Brazilian Portuguese the default locale of Qt's widgets.
// Needs the application object; safe to call more than once. False when the translations are not
// installed: Qt's texts then stay in English.
bool CarregarTraducoesQt();
