#include "cli/event_channel.h"

#include <QJsonDocument>

namespace zel::cli {

namespace {

QString Deep(const QString& text) {
  return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}
QByteArray Deep(const QByteArray& bytes) {
  return bytes.isEmpty() ? QByteArray() : QByteArray(bytes.constData(), bytes.size());
}

}  // namespace

EventChannel::EventChannel(std::function<void(const PortEvent&)> take,
                           std::function<void(int)> ended)
    : take_(std::move(take)), ended_(std::move(ended)), wakeup_([this] { Deliver(); }) {}

void EventChannel::Post(const PortEvent& event) {
  Item item;
  // The whole event by value, then every implicitly shared member made a
  // copy of its own (the fields travel as bytes).
  item.event = event;
  item.event.name = Deep(event.name);
  item.event.text = Deep(event.text);
  item.event.recordLine = Deep(event.recordLine);
  item.event.fields = QJsonObject();
  if (!event.fields.isEmpty())
    item.fieldsJson = QJsonDocument(event.fields).toJson(QJsonDocument::Compact);
  Push(std::move(item));
}

void EventChannel::PortEnded(int port) {
  Item item;
  item.endedPort = port;
  Push(std::move(item));
}

// The wake is part of the hand-over, under the lock: once the main thread
// has taken a port's end, that port's thread touches the channel no more
// (the channel may go as soon as the threads have ended).
void EventChannel::Push(Item item) {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.push_back(std::move(item));
  wakeup_.Wake();
}

void EventChannel::Deliver() {
  std::vector<Item> items;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    items.swap(items_);
  }
  for (Item& item : items) {
    if (item.endedPort >= 0) {
      ended_(item.endedPort);
      continue;
    }
    if (!item.fieldsJson.isEmpty())
      item.event.fields = QJsonDocument::fromJson(item.fieldsJson).object();
    take_(item.event);
  }
}

}  // namespace zel::cli
