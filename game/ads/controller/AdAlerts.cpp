// The controller's alert texts per ad language, and the language codes.
#include "game/ads/controller/AdViewController.h"

namespace game::ads {

namespace {

// The position in this table is the language index. The two text tables below follow the same
// order, so adding or moving a language means changing all three tables, and adding one also means
// raising the bound in ClampAdLanguage.
const char* const kCodes[] = {"EN", "FR", "DE", "IT", "SP", "JP", "KR", "CN", "BR", "RU", "TR"};

const char* const kNoFreeCash[] = {
    "No free cash available at the moment. Please try again later",
    "Pas de billets gratuits pour le moment. Merci de réessayer plus tard.",
    "Momentan sind keine Gratis-Scheine verfügbar. Versuche es bitte später erneut.",
    "Nessuna banconota gratis disponibile al momento. Riprova ancora.",
    "No hay billetes gratis disponibles en estos momentos. Vuelve a intentarlo más tarde.",
    "無料キャッシュは現在ありません。後ほどもう一度お試しください。",
    "현재 이용 가능한 무료 캐시가 없습니다. 나중에 다시 시도하세요.",
    "目前没有可用的免费现金。请稍后再试。",
    "Não há cédulas grátis disponíveis no momento. Tente de novo mais tarde.",
    "В настоящий момент у вас нет доступных банкнот. Пожалуйста, попробуйте позже.",
    "Şu anda ücretsiz para yok. Lütfen sonra tekrar dene.",
};

// Neighbouring literals with no comma between them join into one entry, so the split German and
// Spanish texts still take one slot each. A lost or extra comma would shift the languages after
// it.
const char* const kNoConnection[] = {
    "No internet connection available. Please make sure your device is connected to the internet.",
    "Aucune connexion Internet disponible. Veuillez vous assurer que votre appareil est connecté à Internet",
    "Keine Internetverbindung verfügbar. Versichere dich bitte, dass dein Gerät mit dem Internet verbunden "
    "ist.",
    "Connessione internet non disponibile. Assicurati che il tuo dispositivo sia connesso a internet.",
    "No hay ninguna conexión a internet disponible. Por favor, asegúrate de que tu dispositivo esté "
    "conectado a "
    "internet.",
    "インターネット接続を利用できません\nデバイスがインターネットに接続されているかご確認ください",
    "인터넷에 연결되어 있지 않습니다. 장치가 인터넷에 연결되어 있는지 확인하세요.",
    "无网络连接。请确认您的设备已经连入网络。",
    "Não há conexão disponível. Certifique-se de que seu aparelho está conectado à internet.",
    "Невозможно соединиться с сервером. Сеть не найдена. Пожалуйста, попробуйте позже.",
    "İnternet bağlantısı yok. Lütfen cihazının internete bağlı olduğundan emin ol.",
};

// Index 4 is "SP" in kCodes, the one language with its own button label.
const char* Button(int index) {
    return index == 4 ? "Acep." : "OK";
}

}  // namespace

// Anything outside 0 to 10 falls back to 0, English: -1 and 11 both give 0, while 10 stays "TR".
// The table reads in this file go through this clamp, which keeps them inside the eleven entries.
int ClampAdLanguage(int index) {
    return index >= 0 && index <= 10 ? index : 0;
}

const char* ControllerLanguageCode(int index) {
    return kCodes[ClampAdLanguage(index)];
}

// The index is clamped once and used for both parts, so message and button are in the same
// language.
AdAlertText NoFreeCashAlert(int languageIndex) {
    const int index = ClampAdLanguage(languageIndex);
    return {kNoFreeCash[index], Button(index)};
}

AdAlertText NoConnectionAlert(int languageIndex) {
    const int index = ClampAdLanguage(languageIndex);
    return {kNoConnection[index], Button(index)};
}

}  // namespace game::ads
