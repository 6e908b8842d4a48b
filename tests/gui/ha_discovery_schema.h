#pragma once
// Home Assistant's rules for an MQTT discovery message of a sensor or a binary sensor, as its
// source states them today, transcribed to check what the program publishes. Home Assistant
// drops keys it does not know without a word (DISCOVERY_SCHEMA, extra=REMOVE_EXTRA), so a key
// missing from these tables would be a setting that silently does nothing.
//
// Transcribed from home-assistant/core, homeassistant/:
//   components/mqtt/schemas.py     MQTT_ENTITY_COMMON_SCHEMA, the availability schemas,
//                                  MQTT_ENTITY_DEVICE_INFO_SCHEMA, MQTT_ORIGIN_INFO_SCHEMA
//                                  (object_id is no longer there: default_entity_id replaced it)
//   components/mqtt/config.py      MQTT_RO_SCHEMA (state_topic required, value_template, qos, encoding)
//   components/mqtt/sensor.py      _PLATFORM_SCHEMA_BASE (expire_after and
//                                  suggested_display_precision are cv.positive_int: 0 or more)
//   components/mqtt/binary_sensor.py  PLATFORM_SCHEMA
//   components/mqtt/discovery.py   the discovery topic: <prefix>/<component>/[<node_id>/]<object_id>/config,
//                                  node_id and object_id of [a-zA-Z0-9_-]
//   components/mqtt/entity.py      default_entity_id is "<domain>.<object id>"; the part after the
//                                  point becomes the entity's object id
//   components/sensor/const.py     DEVICE_CLASS_UNITS, DEVICE_CLASS_STATE_CLASSES,
//                                  NON_NUMERIC_DEVICE_CLASSES (no unit, no state class)
//   components/binary_sensor/__init__.py  BinarySensorDeviceClass
//   helpers/entity.py              EntityCategory: config, diagnostic (sensors: diagnostic only)
//   core.py                        VALID_ENTITY_ID: ^(?!.+__)(?!_)[\da-z_]+(?<!_)\.(?!_)[\da-z_]+(?<!_)$
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace inc::test {

inline const std::set<QString> kHaCommonKeys = {
    // availability (single and list forms)
    "availability_topic", "availability_template", "payload_available", "payload_not_available",
    "availability_mode", "availability",
    // MQTT_ENTITY_COMMON_SCHEMA
    "device", "entity_picture", "origin", "enabled_by_default", "entity_category", "icon",
    "json_attributes_topic", "json_attributes_template", "default_entity_id", "message_expiry_interval",
    "unique_id", "visible_by_default",
    // MQTT_RO_SCHEMA
    "state_topic", "value_template", "qos", "encoding"};

inline const std::map<QString, std::set<QString>> kHaPlatformKeys = {
    {"sensor",
     {"device_class", "expire_after", "force_update", "last_reset_value_template", "name", "options",
      "suggested_display_precision", "state_class", "unit_of_measurement"}},
    {"binary_sensor",
     {"device_class", "expire_after", "force_update", "name", "off_delay", "payload_off", "payload_on"}},
};

inline const std::set<QString> kHaDeviceKeys = {
    "identifiers", "connections",   "manufacturer", "model",      "model_id",       "name",
    "hw_version",  "serial_number", "sw_version",   "via_device", "suggested_area", "configuration_url"};
inline const std::set<QString> kHaOriginKeys = {"name", "sw_version", "support_url"};

// The device classes the program may use, with the units and state classes Home Assistant allows
// them (an empty set: none allowed).
struct HaSensorClass {
  std::set<QString> units, stateClasses;
};
inline const std::map<QString, HaSensorClass> kHaSensorClasses = {
    {"temperature", {{"°C", "°F", "K"}, {"measurement"}}},
    {"humidity", {{"%"}, {"measurement"}}},
    {"timestamp", {{}, {}}},
};
// A sensor without a device class: any unit, these state classes.
inline const std::set<QString> kHaStateClasses = {"measurement", "measurement_angle", "total",
                                                  "total_increasing"};
// clang-format off
inline const std::set<QString> kHaBinarySensorClasses = {
    "battery", "battery_charging", "carbon_monoxide", "cold", "connectivity", "door", "garage_door", "gas",
    "heat", "light", "lock", "moisture", "motion", "moving", "occupancy", "opening", "plug", "power",
    "presence", "problem", "running", "safety", "smoke", "sound", "tamper", "update", "vibration", "window"};
// clang-format on

// Home Assistant's VALID_ENTITY_ID, without the look-behinds std::regex lacks: both parts of
// [0-9a-z_], neither starting nor ending with '_', no "__" anywhere.
inline bool haValidEntityId(const QString& id) {
  static const QRegularExpression shape("^[0-9a-z_]+\\.[0-9a-z_]+$");
  if (!shape.match(id).hasMatch() || id.contains("__")) return false;
  for (const QString& part : id.split('.'))
    if (part.startsWith('_') || part.endsWith('_')) return false;
  return true;
}

// A topic one may subscribe to: not empty, '+' and '#' only as whole levels, '#' last.
inline bool haValidSubscribeTopic(const QString& topic) {
  if (topic.isEmpty() || topic.contains(QChar(0))) return false;
  const QStringList levels = topic.split('/');
  for (int i = 0; i < levels.size(); ++i) {
    const QString& l = levels[i];
    if ((l.contains('+') && l != "+") || (l.contains('#') && (l != "#" || i != levels.size() - 1)))
      return false;
  }
  return true;
}

inline bool isNonNegativeInteger(const QJsonValue& v) {
  return v.isDouble() && v.toDouble() >= 0 && v.toDouble() == static_cast<double>(v.toInteger());
}

// What Home Assistant would refuse or ignore in one discovery message: empty when none.
inline std::vector<std::string> haDiscoveryProblems(const std::string& topicText,
                                                    const std::string& payload) {
  std::vector<std::string> problems;
  const auto problem = [&](const QString& text) { problems.push_back(text.toStdString()); };
  const QString topic = QString::fromStdString(topicText);
  static const QRegularExpression topicShape(
      "^(?<prefix>.+?)/(?<component>\\w+)/(?:[a-zA-Z0-9_-]+/)?[a-zA-Z0-9_-]+/config$");
  const auto topicMatch = topicShape.match(topic);
  const QString component = topicMatch.captured("component");
  if (!topicMatch.hasMatch() || !kHaPlatformKeys.contains(component)) {
    problem("no discovery topic of a sensor or binary sensor: " + topic);
    return problems;
  }
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(payload), &error);
  if (!doc.isObject()) {
    problem("no JSON object: " + error.errorString());
    return problems;
  }
  const QJsonObject c = doc.object();
  for (const QString& key : c.keys()) {
    if (!kHaCommonKeys.contains(key) && !kHaPlatformKeys.at(component).contains(key))
      problem("key unknown to Home Assistant's " + component + ": " + key);
  }
  const auto isString = [&](const char* key, bool required) {
    if (!c.contains(key)) {
      if (required) problem(QString("missing ") + key);
      return false;
    }
    if (!c[key].isString()) problem(QString(key) + " is no string");
    return c[key].isString();
  };
  if (isString("state_topic", true) && !haValidSubscribeTopic(c["state_topic"].toString()))
    problem("state_topic is no topic");
  if (isString("availability_topic", false) && !haValidSubscribeTopic(c["availability_topic"].toString()))
    problem("availability_topic is no topic");
  for (const char* key : {"name", "unique_id", "value_template", "payload_available", "payload_not_available",
                          "payload_on", "payload_off", "unit_of_measurement"})
    isString(key, false);
  if (isString("default_entity_id", false)) {
    const QString id = c["default_entity_id"].toString();
    if (!id.startsWith(component + "."))
      problem("default_entity_id is not of domain " + component + ": " + id);
    if (!haValidEntityId(id)) problem("default_entity_id is no valid entity id: " + id);
  }
  for (const char* key : {"expire_after", "suggested_display_precision", "off_delay"}) {
    if (c.contains(key) && !isNonNegativeInteger(c[key]))
      problem(QString(key) + " is no integer of 0 or more");
  }
  if (c.contains("entity_category")) {
    const QString category = c["entity_category"].toString();
    if (category != "diagnostic" && (category != "config" || component == "sensor"))
      problem("entity_category not allowed: " + category);
  }
  const QString deviceClass = c["device_class"].toString();
  if (component == "sensor") {
    const QString unit = c["unit_of_measurement"].toString();
    const QString stateClass = c["state_class"].toString();
    if (c.contains("state_class") && !kHaStateClasses.contains(stateClass))
      problem("state_class unknown: " + stateClass);
    if (c.contains("device_class")) {
      const auto known = kHaSensorClasses.find(deviceClass);
      if (known == kHaSensorClasses.end()) {
        problem("sensor device_class not among the checked: " + deviceClass);
      } else {
        if (c.contains("unit_of_measurement") ? !known->second.units.contains(unit)
                                              : !known->second.units.empty())
          problem("unit '" + unit + "' not allowed for device_class " + deviceClass);
        if (c.contains("state_class") && !known->second.stateClasses.contains(stateClass))
          problem("state_class " + stateClass + " not allowed for device_class " + deviceClass);
      }
    }
  } else if (c.contains("device_class") && !kHaBinarySensorClasses.contains(deviceClass)) {
    problem("binary_sensor device_class unknown: " + deviceClass);
  }
  if (c.contains("device")) {
    const QJsonObject d = c["device"].toObject();
    for (const QString& key : d.keys())
      if (!kHaDeviceKeys.contains(key)) problem("device key unknown: " + key);
    const QJsonArray ids = d["identifiers"].toArray();
    if (ids.isEmpty() && d["connections"].toArray().isEmpty()) problem("device without identifiers");
    for (const QJsonValue& id : ids)
      if (!id.isString()) problem("device identifier is no string");
  }
  if (c.contains("origin")) {
    const QJsonObject o = c["origin"].toObject();
    for (const QString& key : o.keys())
      if (!kHaOriginKeys.contains(key)) problem("origin key unknown: " + key);
    if (!o["name"].isString()) problem("origin without its required name");
  }
  return problems;
}

}  // namespace inc::test
