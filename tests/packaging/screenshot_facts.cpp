// Prints what the kiosk test judges a screenshot by, one fact a line: its size, how many colours it holds, and
// whether the list's orange (#FF8000) is among them. Exit 1 when the file is no image.
#include <QImage>
#include <QSet>
#include <QTextStream>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const QImage image = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    QTextStream out(stdout);
    if (image.isNull()) {
        out << "no image\n";
        return 1;
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) colours.insert(line[x] & 0xFFFFFFu);
    }
    out << "size " << image.width() << "x" << image.height() << "\n";
    out << "colours " << colours.size() << "\n";
    out << "orange " << (colours.contains(0xFF8000u) ? "yes" : "no") << "\n";
    return 0;
}
