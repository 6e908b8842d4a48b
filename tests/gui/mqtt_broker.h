#pragma once
// A real mosquitto for the publishing tests: started on free loopback ports with a generated
// configuration (a plain listener that wants a user name and password, a TLS listener with a CA
// and a server certificate made by openssl here), killed and started again at will; and a
// subscriber over libmosquitto that records what arrives.
#include <mosquitto.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "event_wait.h"

namespace inc::test {

// A loopback port nobody listens on now.
inline int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

inline bool portAccepts(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

inline void run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(30000) || p.exitCode() != 0)
    throw std::runtime_error((program + " " + args.join(' ') + ": " + p.readAll()).toStdString());
}

class MosquittoBroker {
 public:
  static constexpr const char* kUser = "hatchery";
  static constexpr const char* kPassword = "s3cret-пароль";

  MosquittoBroker()
      : plainPort_(freeLoopbackPort()), tlsPort_(freeLoopbackPort()), otherNameTlsPort_(freeLoopbackPort()) {
    makeCertificates();
    run("mosquitto_passwd", {"-b", "-c", path("passwd"), kUser, QString::fromUtf8(kPassword)});
    std::ofstream(path("password.txt").toStdString()) << kPassword << "\n";
    std::ofstream(path("wrong-password.txt").toStdString()) << "not-it\n";
    QDir().mkpath(path("db"));
    std::ofstream conf(path("mosquitto.conf").toStdString());
    // Started by root, mosquitto would switch to its own user, who cannot read this directory.
    const passwd* me = ::getpwuid(::getuid());
    conf << "user " << (me != nullptr ? me->pw_name : "mosquitto") << "\n"
         << "per_listener_settings true\n"
         << "persistence true\npersistence_location " << path("db").toStdString() << "/\n"
         << "autosave_interval 1\nmax_queued_messages 0\n"
         << "log_dest file " << path("broker.log").toStdString() << "\n"
         << "listener " << plainPort_ << " 127.0.0.1\nallow_anonymous false\n"
         << "password_file " << path("passwd").toStdString() << "\n"
         << tlsListener(tlsPort_, "server") << tlsListener(otherNameTlsPort_, "other-name");
  }
  ~MosquittoBroker() { stop(); }

  void start() {
    stop();
    pid_ = ::fork();
    if (pid_ == 0) {
      const std::string conf = path("mosquitto.conf").toStdString();
      // Its log goes to its file; what it says before opening it is noise here.
      const int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      ::execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto exited = [&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; };
    const auto listening = [&] {
      return portAccepts(plainPort_) && portAccepts(tlsPort_) && portAccepts(otherNameTlsPort_);
    };
    if (!waitFor([&] { return exited() || listening(); }, 30000) || !portAccepts(plainPort_))
      throw std::runtime_error("mosquitto did not start: " + log());
  }
  // The broker dies without a word (SIGKILL).
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int plainPort() const { return plainPort_; }
  // TLS with a certificate for the address the tests connect to (127.0.0.1, also named
  // localhost), and with one made out to another host name only.
  int tlsPort() const { return tlsPort_; }
  int otherNameTlsPort() const { return otherNameTlsPort_; }
  QString path(const QString& name) const { return dir_.filePath(name); }
  std::string log() const {
    std::ifstream f(path("broker.log").toStdString());
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  void makeCertificates() {
    // A CA the program is given, two server certificates it signed, and a CA nobody signed
    // anything with (an untrusted one for the program). The tests connect to 127.0.0.1, never
    // to "localhost": a system may resolve that to ::1 first, where this broker does not listen.
    for (const char* ca : {"ca", "other-ca"}) {
      run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                      QString("/CN=Test %1").arg(ca), "-keyout", path(QString(ca) + ".key"), "-out",
                      path(QString(ca) + ".crt")});
    }
    makeServerCertificate("server", "localhost", "subjectAltName=IP:127.0.0.1,DNS:localhost");
    makeServerCertificate("other-name", "broker.elsewhere.test", "subjectAltName=DNS:broker.elsewhere.test");
  }
  void makeServerCertificate(const QString& name, const QString& commonName, const char* altNames) {
    run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + commonName, "-keyout",
                    path(name + ".key"), "-out", path(name + ".csr")});
    std::ofstream(path(name + ".ext").toStdString()) << altNames << "\n";
    run("openssl",
        {"x509", "-req", "-in", path(name + ".csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
         "-CAcreateserial", "-days", "2", "-extfile", path(name + ".ext"), "-out", path(name + ".crt")});
  }
  std::string tlsListener(int port, const QString& certificate) const {
    return "listener " + std::to_string(port) + " 127.0.0.1\nallow_anonymous true\n" + "cafile " +
           path("ca.crt").toStdString() + "\n" + "certfile " + path(certificate + ".crt").toStdString() +
           "\n" + "keyfile " + path(certificate + ".key").toStdString() + "\n";
  }

  QTemporaryDir dir_;
  int plainPort_, tlsPort_, otherNameTlsPort_;
  pid_t pid_ = -1;
};

struct ReceivedMessage {
  std::string topic, payload;
  bool retained = false;
};

// Subscribes to everything under the given filters with QoS 1 and keeps what arrives. Its
// session outlives a broker restart (persistent session, the broker saves it).
class RecordingSubscriber {
 public:
  RecordingSubscriber(const MosquittoBroker& broker, std::vector<std::string> filters,
                      const char* clientId = "recording-subscriber", bool persistent = true)
      : filters_(std::move(filters)) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(clientId, !persistent, this);
    mosquitto_username_pw_set(mosq_, MosquittoBroker::kUser, MosquittoBroker::kPassword);
    mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
    mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void* self, int rc) {
      if (rc != 0) return;
      auto* s = static_cast<RecordingSubscriber*>(self);
      for (const std::string& f : s->filters_) mosquitto_subscribe(m, nullptr, f.c_str(), 1);
    });
    mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
      auto* s = static_cast<RecordingSubscriber*>(self);
      std::lock_guard lock(s->mutex_);
      ++s->subscribed_;
    });
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
      auto* s = static_cast<RecordingSubscriber*>(self);
      std::lock_guard lock(s->mutex_);
      s->messages_.push_back(
          {m->topic,
           std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)),
           m->retain});
    });
    mosquitto_connect(mosq_, "127.0.0.1", broker.plainPort(), 30);
    mosquitto_loop_start(mosq_);
    if (!waitFor([&] { return subscriptions() >= filters_.size(); }, 30000))
      throw std::runtime_error("the subscriber could not subscribe");
  }
  ~RecordingSubscriber() {
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
  }

  std::vector<ReceivedMessage> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<ReceivedMessage> on(const std::string& topic) const {
    std::vector<ReceivedMessage> r;
    for (const auto& m : messages())
      if (m.topic == topic) r.push_back(m);
    return r;
  }
  std::size_t subscriptions() const {
    std::lock_guard lock(mutex_);
    return subscribed_;
  }

 private:
  std::vector<std::string> filters_;
  mosquitto* mosq_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<ReceivedMessage> messages_;
  std::size_t subscribed_ = 0;
};

}  // namespace inc::test
