// Runs the fuzz target over every input of the checked-in corpus, without
// libFuzzer: the ordinary builds (gcc, the sanitizer build) keep the target
// compiling and the corpus passing. Arguments name corpus folders or files;
// without any, fuzz/corpus of the source tree.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char* argv[]) {
  LLVMFuzzerInitialize(&argc, &argv);
  QStringList paths;
  for (int i = 1; i < argc; ++i) paths << QString::fromLocal8Bit(argv[i]);
  if (paths.isEmpty())
    paths << qEnvironmentVariable("ZEL_SOURCE_DIR", QStringLiteral(".")) + "/fuzz/corpus";

  QStringList inputs;
  for (const QString& path : paths) {
    if (QFileInfo(path).isDir()) {
      for (const QString& name : QDir(path).entryList(QDir::Files, QDir::Name))
        inputs << QDir(path).filePath(name);
    } else {
      inputs << path;
    }
  }
  if (inputs.isEmpty()) {
    std::fprintf(stderr, "corpus_replay: no inputs in %s\n", qPrintable(paths.join(' ')));
    return 1;
  }
  for (const QString& input : inputs) {
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "corpus_replay: cannot read %s\n", qPrintable(input));
      return 1;
    }
    const QByteArray data = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.constData()),
                           static_cast<size_t>(data.size()));
  }
  std::printf("corpus_replay: %lld inputs passed\n", static_cast<long long>(inputs.size()));
  return 0;
}
