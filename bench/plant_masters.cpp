/*
 * Makes up the plant's master data and stores it. Builder first puts everything together in
 * memory: materials, then products process by process with their BOMs, then the machines that run
 * them. Items refer to each other by their index in plant.items, so an item must exist before a
 * BOM can name it. Write then turns the finished Plant into rows, table by table, and draws only
 * the people's names and the superseded inspection standards itself. Several name lists, codes and
 * counts are tied to each other by position and have to be changed together.
 */
#include "plant_masters.h"

#include <algorithm>
#include <cmath>

#include "plant_generator.h"
#include "sqlite_file.h"

using namespace Qt::StringLiterals;

namespace PlantMasters {

namespace {

// Processes in the order their machines are numbered; the press and assembly counts include the bench terminal's.
const QList<Process> kProcesses = {
    {u"P010"_s, u"프레스"_s, 10, 2, 300, 900, 1}, {u"P020"_s, u"용접"_s, 10, 2, 150, 500, 2},
    {u"P030"_s, u"조립"_s, 14, 2, 60, 240, 4},    {u"P035"_s, u"서브조립"_s, 8, 2, 100, 300, 3},
    {u"P040"_s, u"도장"_s, 5, 2, 200, 600, 2},    {u"P050"_s, u"사출"_s, 8, 2, 300, 1000, 1},
    {u"P060"_s, u"가공"_s, 3, 1, 100, 400, 1},    {u"P070"_s, u"포장"_s, 2, 1, 200, 800, 2},
};
// Indexed like kProcesses. Multiplied by the machine counts it gives 276 products, 50 of them from
// the presses and 56 from the assembly lines.
const int kProductsPerMachine[] = {5, 4, 4, 4, 5, 6, 5, 5};

// The position is the link to the car codes: the first name belongs to C01, the eighth to C08.
// Builder creates as many codes as there are names.
const QStringList kCarNames = {u"누리온"_s, u"바람새"_s, u"한결"_s,     u"가람"_s,
                               u"새벽별"_s, u"다온"_s,   u"라온제나"_s, u"아라"_s};
const QStringList kFamilyNames = {u"김"_s, u"이"_s, u"박"_s, u"최"_s, u"정"_s, u"강"_s, u"조"_s, u"윤"_s,
                                  u"장"_s, u"임"_s, u"한"_s, u"오"_s, u"서"_s, u"신"_s, u"권"_s, u"황"_s};
const QStringList kGivenSyllables = {u"하"_s, u"늘"_s, u"도"_s, u"윤"_s, u"서"_s, u"연"_s, u"민"_s, u"준"_s,
                                     u"유"_s, u"나"_s, u"지"_s, u"호"_s, u"채"_s, u"원"_s, u"예"_s, u"세"_s,
                                     u"린"_s, u"우"_s, u"진"_s, u"수"_s, u"현"_s, u"아"_s, u"은"_s, u"결"_s};

// A group of bought materials that share a unit and a type. addFamily repeats the names as often
// as needed, so a family can have more materials than names.
struct MaterialFamily {
    QString prefix;
    QStringList names;
    QString unit;
    QString kind;  // 원자재 or 부자재
    double lowUsage, highUsage;
};

const MaterialFamily kCoils{
    u"COIL"_s,
    {u"냉연강판 SPCC"_s, u"아연도금강판 SGCC"_s, u"고장력강판 SPFH590"_s, u"열연강판 SPHC"_s, u"알루미늄판 AL5052"_s},
    u"KG"_s,
    u"원자재"_s,
    0.8,
    3.6};
const MaterialFamily kResins{u"RESIN"_s, {u"PP 수지"_s, u"ABS 수지"_s, u"PA66 수지"_s, u"PC 수지"_s, u"마스터배치"_s},
                             u"KG"_s,    u"원자재"_s,
                             0.05,       1.2};
const MaterialFamily kBars{
    u"BAR"_s, {u"환봉 S45C"_s, u"각파이프 STKR"_s, u"원형강관 STKM"_s}, u"KG"_s, u"원자재"_s, 0.3, 2.0};
const MaterialFamily kPaints{
    u"PAINT"_s, {u"분체 도료 흑색"_s, u"분체 도료 회색"_s, u"신너"_s, u"전착 도료"_s}, u"KG"_s, u"부자재"_s, 0.05, 0.4};
const MaterialFamily kPacking{
    u"PACK"_s, {u"포장 박스"_s, u"완충재"_s, u"라벨"_s, u"포장 테이프"_s}, u"EA"_s, u"부자재"_s, 0.02, 1.0};
// Fasteners and consumables that most welded and assembled parts take: these materials carry the longest
// ledger histories, as on a real floor.
const MaterialFamily kCommons{u"STD"_s,
                              {u"육각 플랜지 볼트 M6x16"_s,
                               u"육각 플랜지 볼트 M8x20"_s,
                               u"플랜지 너트 M6"_s,
                               u"플랜지 너트 M8"_s,
                               u"용접 너트 M6"_s,
                               u"용접 너트 M8"_s,
                               u"스터드 볼트 M6"_s,
                               u"평와셔 M8"_s,
                               u"스프링 와셔 M6"_s,
                               u"트림 클립"_s,
                               u"와이어링 클립"_s,
                               u"그로멧"_s,
                               u"블라인드 리벳"_s,
                               u"용접 와이어 Ø1.2"_s,
                               u"실러"_s,
                               u"양면 테이프"_s,
                               u"방청유"_s,
                               u"탭핑 스크류 4x12"_s,
                               u"머신 스크류 M5x10"_s,
                               u"고무 캡"_s,
                               u"부싱"_s,
                               u"스페이서"_s,
                               u"핀 클립"_s,
                               u"케이블 타이"_s},
                              u"EA"_s,
                              u"부자재"_s,
                              1,
                              8};
const QStringList kSpecificNames = {u"도어 힌지"_s,     u"체커 어셈블리"_s, u"웨더 스트립"_s, u"글라스 런"_s,
                                    u"인사이드 핸들"_s, u"래치 어셈블리"_s, u"레귤레이터"_s,  u"스피커 그릴"_s,
                                    u"가니쉬"_s,        u"몰딩"_s,          u"브래킷"_s,      u"보강재"_s,
                                    u"패드"_s,          u"커버"_s,          u"하니스"_s,      u"센서"_s,
                                    u"스위치"_s,        u"램프 소켓"_s,     u"댐퍼"_s,        u"실링 패킹"_s};
// Indexed by process like kProcesses. A further process needs an entry here, in
// kProductsPerMachine and in made_, and its own case in fillBom, where it would otherwise be given
// a packing BOM.
const QStringList kPartWords[] = {
    {u"아우터 패널"_s, u"이너 패널"_s, u"브래킷"_s, u"보강판"_s, u"멤버"_s},                  // press
    {u"프레임 용접물"_s, u"빔 용접물"_s, u"멤버 용접물"_s, u"필러 용접물"_s},                 // welding
    {u"도어 어셈블리"_s, u"시트 프레임 어셈블리"_s, u"범퍼 어셈블리"_s, u"콘솔 어셈블리"_s},  // assembly
    {u"힌지 서브 어셈블리"_s, u"래치 서브 어셈블리"_s, u"모듈 캐리어"_s},                     // sub-assembly
    {u"범퍼 빔 (도장)"_s, u"휠 하우스 (도장)"_s, u"프레임 (도장)"_s},                         // paint
    {u"사출 커버"_s, u"트림"_s, u"하우징"_s, u"그릴"_s},                                      // injection
    {u"샤프트"_s, u"핀"_s, u"부싱"_s},                                                        // machining
    {u"포장 세트"_s, u"수출 포장품"_s},                                                       // packing
};

// Pads with zeros: "M", 7 and 4 digits give M0007. A number with more digits is written in full,
// not cut.
QString numbered(const QString& prefix, int number, int digits) {
    return prefix + u"%1"_s.arg(number, digits, 10, QLatin1Char('0'));
}

double rounded(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    return std::round(value * factor) / factor;
}

// Must equal the length of kTestItems, because a drawn test number becomes the code TL01 to TL24
// of a row that Write creates from that list.
const int kTestItemCount = 24;

// Draws one check of an inspection standard. Test 0 and tests from 21 on are judged by eye and get
// no limits; Write uses the same split for the test types. The others get 1% tolerance: a nominal
// of 250 gives 247.5 to 252.5. A nominal of 4 would round to a tolerance of 0, so 0.1 is the
// least.
SpecItem specItem(PlantRandom& random) {
    SpecItem item;
    item.test = random.between(0, kTestItemCount - 1);
    item.visual = item.test == 0 || item.test >= 21;
    if (item.visual) return item;
    const double nominal = rounded(random.between(1.0, 400.0), 1);
    const double tolerance = std::max(0.1, rounded(nominal * 0.01, 1));
    item.low = rounded(nominal - tolerance, 1);
    item.high = rounded(nominal + tolerance, 1);
    return item;
}

// Meant for a single build() call: the plant, the number counters and the index lists start empty
// and are only ever added to. A second call would append to the first result.
class Builder {
  public:
    explicit Builder(PlantRandom& random) : random_(random) {}

    // The order matters. Cars come before materials, which carry car codes, and materials before
    // machines, whose products draw on them. The random source runs through all steps, so moving
    // one changes the whole plant for a given seed. The twelve downtime codes pair with the names
    // in kDowntimeNames.
    Plant build() {
        plant_.processes = kProcesses;
        for (int i = 0; i < kCarNames.size(); ++i) plant_.cars.append(numbered(u"C"_s, i + 1, 2));
        for (int i = 1; i <= 150; ++i) plant_.employees.append(numbered(u"E"_s, i, 4));
        addMaterials();
        addMachines();
        addDefectCodes();
        for (int i = 1; i <= 12; ++i) plant_.downtimeCodes.append(numbered(u"BG"_s, i, 2));
        return plant_;
    }

  private:
    // Returns the position, which is how BOMs and machines refer to an item. Appending may move
    // the list's storage, so a reference to an item must not be kept across this call.
    int addItem(Item item) {
        plant_.items.append(std::move(item));
        return int(plant_.items.size()) - 1;
    }

    // Cycles through the names and adds a number from the second round on: with five names the
    // sixth coil is called "냉연강판 SPCC 2". Only materials measured in KG get a thickness and width
    // as standard, the first being "0.6t x 1000".
    QList<int> addFamily(const MaterialFamily& family, int count) {
        QList<int> indices;
        for (int i = 0; i < count; ++i) {
            Item item;
            item.code = numbered(u"M"_s, ++materialNumber_, 4);
            item.partNumber = numbered(family.prefix + u"-"_s, i + 1, 3);
            item.name = family.names[i % family.names.size()] +
                        (i >= family.names.size() ? u" %1"_s.arg(i / family.names.size() + 1) : QString());
            item.standard =
                family.unit == u"KG"_s ? u"%1t x %2"_s.arg(0.6 + 0.2 * (i % 8)).arg(1000 + 50 * (i % 6)) : QString();
            item.kind = ItemKind::Material;
            item.unit = family.unit;
            item.type = family.kind;
            indices.append(addItem(item));
        }
        return indices;
    }

    void addMaterials() {
        coils_ = addFamily(kCoils, 15);
        resins_ = addFamily(kResins, 10);
        bars_ = addFamily(kBars, 6);
        paints_ = addFamily(kPaints, 8);
        packing_ = addFamily(kPacking, 8);
        commons_ = addFamily(kCommons, int(kCommons.names.size()));
        // fillBom and makeBenchAssembly draw from these with the fixed range 0 to 219, so this
        // count cannot be lowered alone. The 20 names go round eleven times, and the cars take
        // turns.
        for (int i = 0; i < 220; ++i) {
            Item item;
            item.code = numbered(u"M"_s, ++materialNumber_, 4);
            item.partNumber = u"%1-%2%3"_s.arg(80000 + random_.between(100, 9999))
                                  .arg(QChar(u'A' + i % 20))
                                  .arg(random_.between(100, 999));
            item.name = kSpecificNames[i % kSpecificNames.size()] + u" %1형"_s.arg(i / kSpecificNames.size() + 1);
            item.carCode = plant_.cars[i % plant_.cars.size()];
            item.kind = ItemKind::Material;
            item.unit = u"EA"_s;
            item.revision = QString(QChar(u'A' + i % 3));
            item.type = u"부자재"_s;
            specifics_.append(addItem(item));
        }
    }

    // A common material drawn with falling weights: the first ones go into nearly every product.
    int common() {
        // The weight falls with the position in the list: 1 for the first, about 0.62 for the
        // second, 0.46 for the third and 0.11 for the last of the 24. So a few fasteners collect
        // most of the draws.
        QList<double> weights;
        for (int i = 0; i < commons_.size(); ++i) weights.append(1.0 / std::pow(i + 1.0, 0.7));
        return commons_[random_.weighted(weights)];
    }

    // Ignores a material that the BOM already has, so a call may add nothing. Callers that need a
    // certain number of lines therefore loop until the BOM has grown to it. Usage is rounded to
    // the given decimals, 0 giving whole pieces, and is at least 0.01.
    void addLine(Item& item, int material, double low, double high, int decimals) {
        for (const BomLine& line : item.bom)
            if (line.item == material) return;
        item.bom.append({material, std::max(rounded(random_.between(low, high), decimals), 0.01)});
    }

    // Returns -1 for an empty pool, and addLine does not check for that. The order in which
    // addMachines creates the processes has to fill a pool before it is used.
    int pickMade(const QList<int>& pool) {
        return pool.isEmpty() ? -1 : pool[random_.between(0, int(pool.size()) - 1)];
    }

    // The materials of a product made on a machine of the process (index into kProcesses).
    void fillBom(Item& item, int process) {
        switch (process) {
            case 0:  // press: one coil, now and then a second
                // The second coil may be the same as the first, in which case addLine drops it and
                // the BOM stays at one line.
                addLine(item, coils_[random_.between(0, int(coils_.size()) - 1)], 0.8, 3.6, 2);
                if (random_.chance(0.2)) addLine(item, coils_[random_.between(0, int(coils_.size()) - 1)], 0.2, 1, 2);
                break;
            case 1: {  // welding: pressed parts and fasteners
                for (int i = random_.between(1, 2); i > 0; --i) addLine(item, pickMade(made_[0]), 1, 2, 0);
                // Counted from the lines present, so a made part drawn twice does not lead to an
                // extra fastener. The loop can end because there are 24 common materials, far more
                // than any target asks for.
                const int target = int(item.bom.size()) + random_.between(4, 6);
                while (item.bom.size() < target) addLine(item, common(), 1, 8, 0);
                if (random_.chance(0.3)) addLine(item, specifics_[random_.between(0, 219)], 1, 2, 0);
                break;
            }
            case 2: {  // assembly: welded, sub-assembled and pressed parts, fasteners and bought parts
                for (int i = random_.between(1, 3); i > 0; --i)
                    addLine(item, pickMade(made_[random_.chance(0.5) ? 1 : 3]), 1, 2, 0);
                // Each group has its own target on top of what is there: two made parts and a draw
                // of 10 aim at 12 lines, and the bought parts are then counted from 12.
                int target = int(item.bom.size()) + random_.between(7, 13);
                while (item.bom.size() < target) addLine(item, common(), 1, 8, 0);
                target = int(item.bom.size()) + random_.between(2, 6);
                while (item.bom.size() < target) addLine(item, specifics_[random_.between(0, 219)], 1, 4, 0);
                break;
            }
            case 3: {  // sub-assembly
                for (int i = random_.between(1, 3); i > 0; --i)
                    addLine(item, pickMade(made_[random_.chance(0.5) ? 0 : 5]), 1, 2, 0);
                int target = int(item.bom.size()) + random_.between(5, 9);
                while (item.bom.size() < target) addLine(item, common(), 1, 6, 0);
                target = int(item.bom.size()) + random_.between(2, 4);
                while (item.bom.size() < target) addLine(item, specifics_[random_.between(0, 219)], 1, 2, 0);
                break;
            }
            case 4: {  // paint: a welded or pressed part and its paints
                addLine(item, pickMade(made_[random_.chance(0.6) ? 1 : 0]), 1, 1, 0);
                // Two or three different paints out of eight, so repeated draws still reach the
                // target.
                const int target = int(item.bom.size()) + random_.between(2, 3);
                while (item.bom.size() < target)
                    addLine(item, paints_[random_.between(0, int(paints_.size()) - 1)], 0.05, 0.4, 3);
                break;
            }
            case 5:  // injection: resin and, mostly, a colour master batch
                // A main resin with a usage of 0.1 to 1.2, and in half of the products a small
                // share of a second one, unless the same resin is drawn again.
                addLine(item, resins_[random_.between(0, int(resins_.size()) - 1)], 0.1, 1.2, 3);
                if (random_.chance(0.5))
                    addLine(item, resins_[random_.between(0, int(resins_.size()) - 1)], 0.01, 0.05, 3);
                break;
            case 6:  // machining: bar stock
                addLine(item, bars_[random_.between(0, int(bars_.size()) - 1)], 0.3, 2, 2);
                if (random_.chance(0.4)) addLine(item, bars_[random_.between(0, int(bars_.size()) - 1)], 0.1, 0.5, 2);
                break;
            default: {  // packing: a made part and its packing material
                addLine(item, pickMade(made_[random_.chance(0.5) ? 5 : 6]), 1, 4, 0);
                const int target = int(item.bom.size()) + random_.between(3, 4);
                while (item.bom.size() < target)
                    addLine(item, packing_[random_.between(0, int(packing_.size()) - 1)], 0.02, 1, 2);
                break;
            }
        }
    }

    // Finished products leave the floor's stock as soon as their job ends. The pools that fillBom
    // draws made parts from are therefore limited to processes whose products are all work in
    // process; paint, which is mixed, is not among them.
    ItemKind kindOf(int process) {
        if (process == 2 || process == 7) return ItemKind::Finished;
        if (process == 4) return random_.chance(0.5) ? ItemKind::Finished : ItemKind::WorkInProcess;
        return ItemKind::WorkInProcess;
    }

    // Creates one product with its BOM and, for four out of five, an inspection standard of 4 to
    // 10 items. Codes F and W share one counter, so a number occurs only once across both letters.
    // The index is also entered in made_ for later processes to use.
    int addProduct(int process, int machineNumber) {
        Item item;
        item.kind = kindOf(process);
        item.type = item.kind == ItemKind::Finished ? u"완제품"_s : u"반제품"_s;
        const QString letter = item.kind == ItemKind::Finished ? u"F"_s : u"W"_s;
        item.code = numbered(letter, ++productNumber_, 4);
        const QString car = plant_.cars[random_.between(0, int(plant_.cars.size()) - 1)];
        item.carCode = car;
        const QStringList& words = kPartWords[process];
        const QString side = random_.chance(0.5) ? (random_.chance(0.5) ? u" LH"_s : u" RH"_s) : QString();
        // The car's name is found from its code: C03 gives index 2.
        item.name =
            kCarNames[car.mid(1).toInt() - 1] + u" "_s + words[random_.between(0, int(words.size()) - 1)] + side;
        // The first part tells process and machine: process 2 and machine 4 give 62004, followed
        // by a random digit, then a dash, the car's two digits and three random ones, as in
        // 620047-03512.
        item.partNumber = u"%1%2-%3%4"_s.arg(60000 + 1000 * process + machineNumber)
                              .arg(QChar(u'0' + random_.between(0, 9)))
                              .arg(car.right(2))
                              .arg(random_.between(100, 999));
        item.revision = QString(QChar(u'A' + random_.between(0, 3)));
        item.standard = u"%1 x %2"_s.arg(random_.between(100, 1500)).arg(random_.between(50, 900));
        item.unit = u"EA"_s;
        fillBom(item, process);
        if (random_.chance(0.8)) addStandard(item, random_.between(4, 10));
        // Added only after its BOM is filled, so a product cannot pick itself as a material.
        const int index = addItem(item);
        made_[process].append(index);
        return index;
    }

    // The bench terminal's assembly product: three made parts (the bench press product among them), fourteen
    // fasteners and six bought parts.
    void makeBenchAssembly(int product) {
        // The reference stays valid because nothing is added to plant_.items in this method. The
        // BOM made by addProduct is thrown away first.
        Item& item = plant_.items[product];
        item.bom.clear();
        addLine(item, plant_.benchPressProduct, 1, 2, 0);
        while (item.bom.size() < 3) addLine(item, pickMade(made_[item.bom.size() == 1 ? 1 : 3]), 1, 2, 0);
        for (int i = 0; i < 14; ++i) addLine(item, commons_[i], 1, 8, 0);
        while (item.bom.size() < 23) addLine(item, specifics_[random_.between(0, 219)], 1, 4, 0);
        addStandard(item, 8);
    }

    // Replaces any standard the item had. The number ends in -2 because writeStandards uses -1 for
    // an earlier edition: F0012 gets QS-F0012-2.
    void addStandard(Item& item, int items) {
        item.inspectionStandard = u"QS-"_s + item.code + u"-2"_s;
        item.specItems.clear();
        for (int i = 0; i < items; ++i) item.specItems.append(specItem(random_));
    }

    QString addressOf(int machineIndex, int process, int inProcess) {
        // The first two presses and the first assembly line belong to the bench terminal.
        if ((process == 0 && inProcess < 2) || (process == 2 && inProcess == 0)) return kBenchTerminalAddress;
        // Three neighbouring machines share a terminal, counted over the whole plant: index 6
        // gives 13. Number 31 is the bench terminal's and is left out, so from index 60 on
        // addresses would move up by one.
        const int terminal = 11 + machineIndex / 3;
        return u"192.168.77.%1"_s.arg(terminal >= 31 ? terminal + 1 : terminal);
    }

    void addMachines() {
        int number = 0;
        // Made parts are created process by process, so that later processes can take earlier ones' parts;
        // sub-assembly comes before assembly in the numbering of products but after it in the machine codes.
        const int order[] = {0, 5, 6, 1, 3, 2, 4, 7};
        // Products by process and then machine, held back until the machines are created in their
        // own order below.
        QList<QList<QList<int>>> productsOf(kProcesses.size());
        for (int process : order) {
            for (int m = 0; m < kProcesses[process].machines; ++m) {
                QList<int> products;
                for (int p = 0; p < kProductsPerMachine[process]; ++p) products.append(addProduct(process, m));
                productsOf[process].append(products);
            }
        }
        // The bench press product is the first product of the first press: one material.
        plant_.benchPressProduct = productsOf[0][0][0];
        // All products exist by now, so this reference is not invalidated by further additions.
        // The bench press product always gets a standard, even if addProduct drew none for it.
        Item& press = plant_.items[plant_.benchPressProduct];
        while (press.bom.size() > 1) press.bom.removeLast();
        if (press.inspectionStandard.isEmpty()) addStandard(press, 5);
        plant_.benchAssemblyProduct = productsOf[2][0][0];
        makeBenchAssembly(plant_.benchAssemblyProduct);

        // Codes follow the order of kProcesses, not the order in which products were made: R001 to
        // R010 are presses, R011 to R020 welding, and R021 is the first assembly line, which
        // belongs to the bench terminal.
        for (int process = 0; process < kProcesses.size(); ++process) {
            for (int m = 0; m < kProcesses[process].machines; ++m) {
                Machine machine;
                machine.code = numbered(u"R"_s, ++number, 3);
                machine.process = process;
                machine.name = kProcesses[process].name + u" %1호기"_s.arg(m + 1);
                if (process == 2)
                    machine.name = u"%1 조립 라인 %2"_s.arg(kCarNames[m % kCarNames.size()]).arg(m / 8 + 1);
                machine.address = addressOf(number - 1, process, m);
                machine.products = productsOf[process][m];
                // Three draws, which may hit the same person twice. The history picks the worker
                // of each job from this list.
                for (int e = 0; e < 3; ++e)
                    machine.employees.append(plant_.employees[random_.between(0, int(plant_.employees.size()) - 1)]);
                plant_.machines.append(machine);
            }
        }
    }

    void addDefectCodes() {
        for (int process = 0; process < kProcesses.size(); ++process) {
            QList<QString> codes;
            const int count = random_.between(5, 8);
            // Repeats until the codes differ; with 30 to choose from and at most eight wanted,
            // this ends. The list's position is the process index, and writeDefects needs at least
            // two codes in it.
            while (codes.size() < count) {
                const QString code = numbered(u"BD"_s, random_.between(1, 30), 2);
                if (!codes.contains(code)) codes.append(code);
            }
            plant_.defectCodes.append(codes);
        }
    }

    PlantRandom& random_;
    Plant plant_;
    int materialNumber_ = 0;
    int productNumber_ = 0;
    QList<int> coils_, resins_, bars_, paints_, packing_, commons_, specifics_;
    // Item indices of the products by process, one list for each entry of kProcesses.
    QList<int> made_[8];
};

// The position gives the code, BD01 to BD30. addDefectCodes draws from the same 30 numbers, so
// names can be changed freely but not removed without narrowing that range.
const QStringList kDefectNames = {u"찍힘"_s,     u"긁힘"_s,      u"크랙"_s,      u"버 발생"_s,   u"기공"_s,
                                  u"미용착"_s,   u"스패터"_s,    u"부품 누락"_s, u"체결 불량"_s, u"도장 흐름"_s,
                                  u"이물"_s,     u"색상 불량"_s, u"변형"_s,      u"치수 불량"_s, u"미성형"_s,
                                  u"웰드라인"_s, u"은줄"_s,      u"수축"_s,      u"가스 자국"_s, u"오염"_s,
                                  u"녹"_s,       u"핀홀"_s,      u"박리"_s,      u"토크 불량"_s, u"누유"_s,
                                  u"소음"_s,     u"라벨 오류"_s, u"포장 파손"_s, u"가공 불량"_s, u"조도 불량"_s};
const QStringList kDowntimeNames = {u"금형 교환"_s, u"설비 고장"_s, u"자재 대기"_s,    u"품질 이상 조치"_s,
                                    u"교육·회의"_s, u"계획 정비"_s, u"지그 교환"_s,    u"전원 이상"_s,
                                    u"인원 부족"_s, u"청소"_s,      u"시작 전 점검"_s, u"기타"_s};
const QStringList kTestTypes = {u"외관"_s, u"치수"_s, u"성능"_s};
// Positions carry meaning: the first and the last three are visual checks in specItem, and Write
// derives the test type from the position too.
const QStringList kTestItems = {u"외관 상태"_s, u"버 높이"_s,   u"전장"_s,      u"전폭"_s,      u"판 두께"_s,
                                u"홀 위치"_s,   u"홀 직경"_s,   u"평탄도"_s,    u"용접 강도"_s, u"너겟 직경"_s,
                                u"도막 두께"_s, u"광택"_s,      u"체결 토크"_s, u"작동력"_s,    u"간극"_s,
                                u"단차"_s,      u"중량"_s,      u"색차"_s,      u"경도"_s,      u"조도"_s,
                                u"누설"_s,      u"라벨 확인"_s, u"수량 확인"_s, u"이종 혼입"_s};

// One prepared insert, bound by position.
class Insert {
  public:
    Insert(SqliteFile& db, const QString& sql) : statement_(db, sql) {}
    bool row(const QVariantList& values) {
        statement_.bindAll(values);
        return statement_.run();
    }

  private:
    SqliteStatement statement_;
};

// Whatever is not one of the three named types counts as SM, which here means the auxiliary
// materials (부자재).
QString typeCode(const QString& type) {
    if (type == u"완제품"_s) return u"FG"_s;
    if (type == u"반제품"_s) return u"WP"_s;
    if (type == u"원자재"_s) return u"RM"_s;
    return u"SM"_s;
}

// Joins a family name and two syllables at random. Two employees may get the same name; the
// employee number tells them apart.
QString personName(PlantRandom& random) {
    return kFamilyNames[random.between(0, int(kFamilyNames.size()) - 1)] +
           kGivenSyllables[random.between(0, int(kGivenSyllables.size()) - 1)] +
           kGivenSyllables[random.between(0, int(kGivenSyllables.size()) - 1)];
}

// Writes the inspection standards with their items, and for some products a superseded edition as
// well. That edition is drawn here and is not stored in the Plant, so the history never refers to
// it. Stops at the first failed insert.
bool writeStandards(SqliteFile& db, const Plant& plant, PlantRandom& random) {
    Insert head(db, u"INSERT INTO Q_CHOJUNGJONGTEST_STD (process_test_num, product_code, reg_yn) VALUES (?, ?, ?)"_s);
    Insert item(db,
                u"INSERT INTO Q_CHOJUNGJONGTEST_STD_SUB (process_test_num, process_test_num_sub, testlist_code, "
                "spec_std, spec_min, spec_max, spec_unit, process_test_gu, process_siryo_su, sortby) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    const auto items = [&](const QString& number, const QList<SpecItem>& specs) {
        for (int i = 0; i < specs.size(); ++i) {
            const SpecItem& s = specs[i];
            const QString low = s.visual ? u"-"_s : QString::number(s.low);
            const QString high = s.visual ? u"-"_s : QString::number(s.high);
            // The nominal value is not stored and is worked out from the limits: 247.5 and 252.5
            // give "250 ± 2.5". Visual checks get a text and "-" for both limits.
            const QString spec =
                s.visual ? u"이상 없을 것"_s
                         : u"%1 ± %2"_s.arg(rounded((s.low + s.high) / 2, 1)).arg(rounded((s.high - s.low) / 2, 1));
            // The test code adds 1 to the zero-based number, as the rows in B_TESTLIST do: test 0
            // is TL01.
            if (!item.row({number, SpecItemNumber(number, i), numbered(u"TL"_s, s.test + 1, 2), spec, low, high,
                           s.visual ? QString(u""_s) : u"mm"_s, s.visual ? u"육안"_s : u"버니어"_s, u"3"_s, i + 1}))
                return false;
        }
        return true;
    };
    for (const Item& product : plant.items) {
        if (product.inspectionStandard.isEmpty()) continue;
        // A third of the standards replaced an earlier one that stays on file, no longer registered.
        if (random.chance(0.3)) {
            // The older edition has three to eight items of its own and reg_yn "0"; the current
            // one follows with "1". The endings -1 and -2 keep the two apart.
            const QString old = u"QS-"_s + product.code + u"-1"_s;
            QList<SpecItem> specs;
            for (int i = random.between(3, 8); i > 0; --i) specs.append(specItem(random));
            if (!head.row({old, product.code, u"0"_s}) || !items(old, specs)) return false;
        }
        if (!head.row({product.inspectionStandard, product.code, u"1"_s}) ||
            !items(product.inspectionStandard, product.specItems))
            return false;
    }
    return true;
}

}  // namespace

// Numbers from 01: the first item of QS-F0012-2 is QS-F0012-2-01. Inspection results are written
// with the same function, so a change of form applies to both and they still match.
QString SpecItemNumber(const QString& standard, int index) {
    return standard + u"-%1"_s.arg(index + 1, 2, 10, QLatin1Char('0'));
}

Plant Build(PlantRandom& random) {
    return Builder(random).build();
}

// Fills the master tables from a finished plant. It opens no transaction and returns false at the
// first failed insert, leaving the rows before it in place. Names and old standards take numbers
// from random, so whatever is drawn afterwards depends on this call having run.
bool Write(SqliteFile& db, const Plant& plant, PlantRandom& random) {
    Insert process(db, u"INSERT INTO B_PROCESS (process_code, process_name) VALUES (?, ?)"_s);
    for (const Process& p : plant.processes)
        if (!process.row({p.code, p.name})) return false;

    Insert car(db, u"INSERT INTO B_CAR (car_code, car_name) VALUES (?, ?)"_s);
    for (int i = 0; i < plant.cars.size(); ++i)
        if (!car.row({plant.cars[i], kCarNames[i]})) return false;
    // The work orders of the history cycle through these same twelve codes.
    Insert palette(db, u"INSERT INTO B_PALETTE (palette_code) VALUES (?)"_s);
    for (int i = 1; i <= 12; ++i)
        if (!palette.row({numbered(u"PL"_s, i, 2)})) return false;

    Insert employee(db, u"INSERT INTO B_EMPLOYEE (EMPLOYEE_NO, employee_name) VALUES (?, ?)"_s);
    for (const QString& number : plant.employees)
        if (!employee.row({number, personName(random)})) return false;

    Insert product(db,
                   u"INSERT INTO B_PRODUCT_MASTER (product_code, PUMBUN, EONO, PRODUCT_NAME, standard, car_code, type, "
                   "product_type_code, unit_code) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    Insert bom(db, u"INSERT INTO B_BOM (bom_code, high_bom_code, product_code, usage) VALUES (?, ?, ?, ?)"_s);
    for (const Item& item : plant.items) {
        if (!product.row({item.code, item.partNumber, item.revision, item.name, item.standard, item.carCode, item.type,
                          typeCode(item.type), item.unit}))
            return false;
        if (item.bom.isEmpty()) continue;
        // A BOM is a root and one level of lines below it: F0012 has the root BF0012 with an empty
        // parent and usage 1, then BF0012-01, BF0012-02 and so on with BF0012 as parent. A made
        // part appears as a plain line; its own materials stand under its own root. Bought
        // materials have no BOM and are skipped above.
        const QString node = u"B"_s + item.code;
        if (!bom.row({node, u""_s, item.code, 1.0})) return false;
        for (int i = 0; i < item.bom.size(); ++i) {
            if (!bom.row({node + u"-%1"_s.arg(i + 1, 2, 10, QLatin1Char('0')), node, plant.items[item.bom[i].item].code,
                          item.bom[i].usage}))
                return false;
        }
    }

    Insert equipment(db, u"INSERT INTO B_EQUIPMENT (equipment_code, equipment_name, ipaddress) VALUES (?, ?, ?)"_s);
    // One row for each product a machine can run; the process is the machine's, not stored with
    // the product.
    Insert runsOn(db, u"INSERT INTO B_EQUIPMENT_TIME (equipment_code, process_code, product_code) VALUES (?, ?, ?)"_s);
    for (const Machine& machine : plant.machines) {
        if (!equipment.row({machine.code, machine.name, machine.address})) return false;
        for (int p : machine.products)
            if (!runsOn.row({machine.code, plant.processes[machine.process].code, plant.items[p].code})) return false;
    }

    Insert defect(db, u"INSERT INTO B_PROCESSBAD (ProcessBad_code, PROCESSBAD_NAME) VALUES (?, ?)"_s);
    for (int i = 0; i < kDefectNames.size(); ++i)
        if (!defect.row({numbered(u"BD"_s, i + 1, 2), kDefectNames[i]})) return false;
    Insert defectOfProcess(db, u"INSERT INTO B_PROCESSBAD1 (processbad_code, process_code) VALUES (?, ?)"_s);
    for (int p = 0; p < plant.processes.size(); ++p)
        for (const QString& code : plant.defectCodes[p])
            if (!defectOfProcess.row({code, plant.processes[p].code})) return false;
    Insert downtime(db, u"INSERT INTO B_BIGADONG (bigadong_code, bigadong_name) VALUES (?, ?)"_s);
    for (int i = 0; i < plant.downtimeCodes.size(); ++i)
        if (!downtime.row({plant.downtimeCodes[i], kDowntimeNames[i]})) return false;

    Insert testType(db, u"INSERT INTO B_TESTLIST_TYPE (testlist_type_code, testlist_type_name) VALUES (?, ?)"_s);
    for (int i = 0; i < kTestTypes.size(); ++i)
        if (!testType.row({numbered(u"T"_s, i + 1, 2), kTestTypes[i]})) return false;
    Insert test(db, u"INSERT INTO B_TESTLIST (testlist_code, testlist_name, testlist_type_code) VALUES (?, ?, ?)"_s);
    for (int i = 0; i < kTestItems.size(); ++i) {
        // Position 0 and those from 21 on are appearance checks (T01), 8 to 13 performance (T03)
        // and the rest dimensions (T02). The first group must agree with the visual tests in
        // specItem.
        const int type = i == 0 || i >= 21 ? 1 : (i >= 8 && i <= 13 ? 3 : 2);
        if (!test.row({numbered(u"TL"_s, i + 1, 2), kTestItems[i], numbered(u"T"_s, type, 2)})) return false;
    }
    return writeStandards(db, plant, random);
}

}  // namespace PlantMasters
