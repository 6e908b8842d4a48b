/*
 * Stores a received parameter block and renders its words as text for the parameter window. take
 * replaces the words and the last-read text, or the text alone when no block came. kParamRows ties
 * each edit to a word index and a rule; paramTexts walks that table and has formatParam render
 * each word, so the order of the rows is the order of the result.
 */
#include "core/params/controller_params.h"

namespace inc {

Result<std::string> ControllerParams::take(const std::optional<ParameterWords>& received,
                                           const LocalDateTime& now) {
  if (!received) {
    // Lread doubles as the failure message, so both tell the same; it carries the date without the
    // time.
    Lread = "Неудачная попытка считывания. Ошибка контрольной суммы " + formatDate(now);
    return Failure{Lread};
  }
  const std::string stamp = formatDate(now) + " " + formatTime(now);
  Lread = "Последнее считывание " + stamp;
  words = *received;
  // Worded slightly differently from Lread, but built on the same stamp, so both name the same
  // moment.
  return "Последнее считывание настроек " + stamp;
}

}  // namespace inc

// --- the parameter window ------------------------------------------------------------------

namespace inc {
namespace {

using R = ParamRule;

// Adjacent literals join into one string, so a piece that ends mid-line needs its own trailing
// space; only \n starts a new line.
constexpr std::string_view kHumidityDropHint =
    "Когда текущая влажность превысит установку \"ВLA\" на это значение, включается вывод "
    "\"АВР.ОЛАЖДЕНИЕ\". Выключается он при влажности, установленной в \"ВLA\".\n"
    "Значение 0 отключает функцию.";
constexpr std::string_view kHumidityBuildUpHint =
    "Ускорение набора влажности. По умолчанию 10%: пока влажность на 10% и более ниже "
    "установки (ВLA), вывод влажности включен постоянно.\nДиапазон от 5 до 30%.";
constexpr std::string_view kWaterHeatingHint =
    "Подогрев воды для быстрого набора влажности. Работает от датчика DS18B20 на выводе 13 "
    "(PD7) микроконтроллера.\n"
    "Если этот датчик на 5 градусов ниже установки и за 2 минуты температура не поднимается "
    "на 1 градус, нагрев прекращается (считается, что воды нет) и выдается авария №9.\n"
    "В режиме индикации аварий кнопка МИНУС сбрасывает аварию 9 и снова разрешает нагрев, "
    "остальные кнопки только сбрасывают аварию.\n"
    "Функция отключается сама при влажности ВLA - 5%.\n"
    "Без датчика функция отключена, вывод \"НАГРЕВ ВОДЫ\" держится в логическом нуле, горит "
    "LED_ALARM и выдаются аварии 9 и 3.";
constexpr std::string_view kActiveCoolingHint =
    "Активное охлаждение включением вывода \"АВР.ОЛАЖДЕНИЕ\". Вывод выключается, когда "
    "достигнута температура активного охлаждения, и включается снова, если в выключенном "
    "состоянии температура поднимется до этой температуры плюс 0,5 градуса.";

// Thousandths of w / 16 (exact: w * 62.5), the half rounded away from zero as the operator
// expects (601 / 16 = 37.5625 shows as 37,563).
void appendSixteenths(std::string& out, std::int16_t w, std::size_t minIntDigits, char sep) {
  // Widened before the negation, because 32768, the magnitude of -32768, does not fit in int16_t.
  const long magnitude = w < 0 ? -static_cast<long>(w) : w;
  // Adding 1 before the integer division rounds a half up: 601 gives 75125, then 75126 / 2 =
  // 37563. An even w has no half and the 1 is lost: 8 gives 1001 / 2 = 500. Working on the
  // magnitude is what makes negatives round away from zero.
  const long thousandths = (magnitude * 125 + 1) / 2;
  // The smallest nonzero magnitude, 1, already gives 63 thousandths, so a minus never precedes an
  // all-zero number.
  if (w < 0) out += '-';
  const std::string whole = std::to_string(thousandths / 1000);
  // The sizes are unsigned: without the comparison, a whole part longer than the minimum would
  // wrap to a huge count. With a minimum of 2, 5 becomes 05 and 100 stays 100.
  out.append(whole.size() < minIntDigits ? minIntDigits - whole.size() : 0, '0');
  out += whole;
  out += sep;
  const long frac = thousandths % 1000;
  // Digits are written one at a time to keep leading zeros: w = 1 leaves 63, shown as 063.
  out += static_cast<char>('0' + frac / 100);
  out += static_cast<char>('0' + frac / 10 % 10);
  out += static_cast<char>('0' + frac % 10);
}

}  // namespace

// The number in each row indexes the parameter words and is not the row's place: the first row
// shows word 3, and words 0 to 2 come last. Removing a row without lowering 23 here still compiles
// and leaves a blank last entry that reads word 0. Rows that end at the caption have an empty
// hintLabel and hint.
const std::array<ParamRow, 23> kParamRows = {{
    {"EdPorog", 3, R::Sixteenths, "\"Уct\" - установка температуры регулятора ."},
    {"EdRaz", 4, R::Sixteenths, "\"РАЗ\" - допустимая разница температур между 1 и 2 датчиком."},
    {"EdRazGist", 5, R::Sixteenths, "\"Р.Гс\" - гистерезис включения для параметра\"РАЗ\"."},
    {"EdAlarmT", 6, R::Sixteenths, "\"АВР\" температура аварии"},
    {"Ed_K_P", 21, R::Plain, "\"П\" - пропорциональный коэффициент."},
    {"Ed_K_I", 22, R::Plain, "\"И\" - интегральный коэффициент."},
    {"Ed_K_D", 23, R::Plain, "\"Д\"- дифференциальный коэффициент."},
    {"EdVlag", 7, R::Percent, "\"ВLA\" - устанавливается нужная влажность в процентах."},
    {"Ed_VL_ton", 10, R::Tenths, "\"t.on\" - время включенного состояния вывода \"ВЛАЖНОСТЬ\" в сек."},
    {"Ed_VL_toff", 11, R::Tenths, "\"t.oF\" - время выключенного состояния вывода \"ВЛАЖНОСТЬ\" в сек."},
    {"Ed_VL_Pre", 17, R::Percent, "\"ПРЕ\" - сброс влажности с помощью вывода \"АВР.ОЛАЖДЕНИЕ\" в %.",
     "Lbvlagpre", kHumidityDropHint},
    {"Ed_VL_Hab", 18, R::Percent, "\"НАБ.\" Ускорение набора влажности в %.", "LbVlagHabor",
     kHumidityBuildUpHint},
    {"EdPodogrevVoda", 19, R::Sixteenths,
     "\"ПОd\"-температура подогрева воды, для быстрого набора влажности.", "LbPodogrevVoda",
     kWaterHeatingHint},
    {"Ed_DHT", 20, R::Plain, "\"dht\" - выбор типа датчика влажности. \"0\"-DHT11, \"1\"-DHT22."},
    {"Ed_timLotokPause", 8, R::Plain, "\"d.oF\" - время паузы между движением лотков в минутах."},
    {"Ed_ProvOn", 12, R::Plain, "\"П.on\" -время проветривания, задается в секундах."},
    {"Ed_ProvOFF", 13, R::Plain, "\"П.oF\" - пауза между проветриванием, задается в минутах."},
    {"Ed_OhlagOn", 14, R::Plain, "\"O.on\" - время охлаждения, задается в минутах."},
    {"Ed_OhlagOFF", 15, R::Plain, "\"О.oF\" - пауза между охлаждением, задается в часах."},
    {"Ed_OhlagActif", 16, R::Sixteenths, "\"О.t`\" - Температура активного охлаждения.", "LbActivCooling",
     kActiveCoolingHint},
    {"Ed_Corr1", 0, R::SmallSixteenths, "Коррекция датчика DS0."},
    {"Ed_Corr2", 1, R::SmallSixteenths, "Коррекция датчика DS1."},
    {"Ed_Corr3", 2, R::TwoDigitPercent, "Коррекция влажности."},
}};

const std::string_view kLastReadHint =
    "Что бы  прочитать данные с регулятора, нужно на регуляторе зайти в настройки,\n"
    "по выходу данные будут переданы в это окно. ";

std::string formatParam(ParamRule rule, std::int16_t w, const NumberFormat& fmt) {
  std::string out;
  // There is no default case: a rule added to ParamRule without a case here would give an empty
  // text.
  switch (rule) {
    // The two sixteenths rules differ in padding alone: with a comma, w = 16 shows as 01,000 here
    // and as 1,000 below.
    case R::Sixteenths: appendSixteenths(out, w, 2, fmt.separator()); break;
    case R::SmallSixteenths: appendSixteenths(out, w, 1, fmt.separator()); break;
    // Tenths are dropped, not rounded: 19 shows as 1, and -9 as 0.
    case R::Tenths: out = std::to_string(w / 10); break;  // C++ division truncates toward zero
    case R::TwoDigitPercent: {
      const int magnitude = w < 0 ? -w : w;
      // The sign goes before the padding, so -5 becomes -05%.
      if (w < 0) out += '-';
      if (magnitude < 10) out += '0';
      out += std::to_string(magnitude);
      out += '%';
      break;
    }
    case R::Percent: out = std::to_string(w) + '%'; break;
    case R::Plain: out = std::to_string(w); break;
  }
  return out;
}

std::vector<std::string> paramTexts(const ControllerParams& params, const NumberFormat& fmt) {
  std::vector<std::string> texts;
  texts.reserve(kParamRows.size());
  // The index is not checked here, so each row's word must stay below kWords.
  for (const ParamRow& row : kParamRows) texts.push_back(formatParam(row.rule, params.words[row.word], fmt));
  return texts;
}

}  // namespace inc
