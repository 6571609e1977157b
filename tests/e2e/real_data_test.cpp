// Data as real files hold them: times on an axis (-T), zeros under a log
// given on the command line, values that differ but round alike. Each run
// writes its one plain-text screen, as a script's run does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_fixture.hpp"

namespace hiscat::e2e {
namespace {

struct PlainRun {
  int status = -1;
  std::vector<std::string> rows;  // the screen's 25 rows, the last one written
  std::string errors;
};

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `hiscat ARGUMENTS` in the directory, in the zone TZ, with no terminal at
// all: standard output and error to files. `input` is a shell command whose
// output is piped in (for the name -).
PlainRun runPlain(const TempDir& dir, const std::string& arguments, const std::string& zone = "UTC0",
                  const std::string& input = "") {
  const std::string command = "cd '" + dir.path().string() + "' && " + (input.empty() ? "" : input + " | ") + "TZ='" +
                              zone + "' LC_ALL=C.UTF-8 setsid -w '" + HISCAT_BINARY + "' " + arguments +
                              " > out.txt 2> err.txt" + (input.empty() ? " < /dev/null" : "");
  const int status = std::system(("sh -c \"" + command + "\"").c_str());
  PlainRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::string output = readAll(dir.path() / "out.txt");
  const std::size_t end = output.rfind("\f\n");
  const std::size_t before = end == std::string::npos || end == 0 ? std::string::npos : output.rfind("\f\n", end - 1);
  std::istringstream screen(output.substr(before == std::string::npos ? 0 : before + 2));
  for (std::string row; std::getline(screen, row) && row != "\f";) run.rows.push_back(row);
  run.errors = readAll(dir.path() / "err.txt");
  return run;
}

// The text of the panel on a row (0-based), its frame and margins cut.
std::string panelText(const PlainRun& run, std::size_t row) {
  if (row >= run.rows.size()) return "";
  const std::string& line = run.rows[row];
  const std::string bar = "║";
  std::size_t start = line.rfind(bar + " " + bar);
  if (start == std::string::npos) return "";
  std::string text = line.substr(start + 2 * bar.size() + 1);
  if (text.size() >= bar.size() && text.compare(text.size() - bar.size(), bar.size(), bar) == 0) {
    text.resize(text.size() - bar.size());
  }
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The panel's rows 4 to 7 and 15 (the screen's numbering): x-min and the
// time of day under it, x-max and its time, n.
std::vector<std::string> xPanel(const PlainRun& run) {
  return {panelText(run, 3), panelText(run, 4), panelText(run, 5), panelText(run, 6), panelText(run, 14)};
}

// The plot's own frame, the panel cut off: what the bars or marks are.
std::vector<std::string> plotPart(const PlainRun& run) {
  std::vector<std::string> part;
  for (const std::string& row : run.rows) {
    const std::size_t panel = row.rfind("║ ║");
    part.push_back(panel == std::string::npos ? row : row.substr(0, panel));
  }
  return part;
}

std::string numberLines(long long first, long long last, long long step = 1) {
  std::string text;
  for (long long v = first; v <= last; v += step) text += std::to_string(v) + "\n";
  return text;
}

TEST(TimeAxis, IsoDateTimesInTheirZonesAndInTheLocalOne) {
  TempDir dir;
  dir.write("zoned.txt", "2026-12-23T14:05:10+01:00\n2026-12-23T13:06:10Z\n2026-12-23 13:05:40Z\n");
  const PlainRun zoned = runPlain(dir, "-p h -T x zoned.txt");
  EXPECT_EQ(zoned.status, 0) << zoned.errors;
  // Each end in the zone it was written in; a minute's range shows seconds.
  EXPECT_EQ(xPanel(zoned), (std::vector<std::string>{"x-min = 2026-12-23", "14:05:10+01:00", "x-max = 2026-12-23",
                                                     "13:06:10Z", "n = 3"}));
  // Without a zone: the local zone of TZ, summer or winter as the date says.
  dir.write("summer.txt", "2026-07-01 12:00\n2026-07-01T12:30\n");
  dir.write("winter.txt", "2026-12-23 12:00\n2026-12-23T12:30\n");
  const struct {
    const char* zone;
    const char* summer;
    const char* winter;
  } zones[] = {
      {"UTC0", "12:00:00Z", "12:00:00Z"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "12:00:00+02:00", "12:00:00+01:00"},
      {"IST-5:30", "12:00:00+05:30", "12:00:00+05:30"},
      {"EST5EDT,M3.2.0,M11.1.0", "12:00:00-04:00", "12:00:00-05:00"},
  };
  for (const auto& z : zones) {
    const PlainRun summer = runPlain(dir, "-p h -T x summer.txt", z.zone);
    EXPECT_EQ(summer.status, 0) << summer.errors;
    EXPECT_EQ(panelText(summer, 4), z.summer) << z.zone;
    const PlainRun winter = runPlain(dir, "-p h -T x winter.txt", z.zone);
    EXPECT_EQ(panelText(winter, 4), z.winter) << z.zone;
    // The same instants written with their zone plot the same.
    EXPECT_EQ(plotPart(winter), plotPart(runPlain(dir, "-p h -T x winter.txt", "UTC0")));
  }
}

// Times a second apart plot as the seconds after the earliest do, whatever
// their distance from 1970: seconds, milliseconds, ISO text, a file or a pipe.
TEST(TimeAxis, BinsAsTheSecondsAfterTheEarliest) {
  TempDir dir;
  dir.write("offsets.txt", numberLines(0, 50));
  const PlainRun offsets = runPlain(dir, "-p h offsets.txt");
  ASSERT_EQ(offsets.status, 0) << offsets.errors;

  dir.write("seconds.txt", numberLines(1799117830, 1799117880));
  const PlainRun seconds = runPlain(dir, "-p h -T x seconds.txt");
  EXPECT_EQ(seconds.status, 0) << seconds.errors;
  EXPECT_EQ(plotPart(seconds), plotPart(offsets));
  EXPECT_EQ(xPanel(seconds),
            (std::vector<std::string>{"x-min = 2027-01-05", "02:57:10Z", "x-max = 2027-01-05", "02:58:00Z", "n = 51"}));
  EXPECT_EQ(seconds.errors, "");

  // Milliseconds, a millisecond apart.
  dir.write("ms.txt", numberLines(1799117830000, 1799117830050));
  std::string thousandths;
  for (int k = 0; k <= 50; ++k) thousandths += "0.0" + std::string(k < 10 ? "0" : "") + std::to_string(k) + "\n";
  dir.write("thousandths.txt", thousandths);
  const PlainRun ms = runPlain(dir, "-p h -T x ms.txt");
  EXPECT_EQ(plotPart(ms), plotPart(runPlain(dir, "-p h thousandths.txt")));
  EXPECT_EQ(xPanel(ms), (std::vector<std::string>{"x-min = 2027-01-05", "02:57:10.000Z", "x-max = 2027-01-05",
                                                  "02:57:10.050Z", "n = 51"}));

  // The same as ISO text, two centuries on, from a file and from a pipe.
  std::string iso;
  for (int s = 0; s <= 50; ++s) iso += "2226-12-23T23:59:" + std::string(s < 10 ? "0" : "") + std::to_string(s) + "Z\n";
  dir.write("iso.txt", iso);
  const PlainRun fromFile = runPlain(dir, "-p h -T x iso.txt");
  EXPECT_EQ(plotPart(fromFile), plotPart(offsets));
  const PlainRun fromPipe = runPlain(dir, "-p h -T x -", "UTC0", "cat iso.txt");
  EXPECT_EQ(fromPipe.rows, fromFile.rows);
  EXPECT_EQ(fromPipe.status, 0) << fromPipe.errors;
}

TEST(TimeAxis, ARangeOfOneSecondAndOfTwoCenturies) {
  TempDir dir;
  std::string second;
  for (int k = 0; k < 10; ++k) second += "2026-12-23T14:05:10." + std::to_string(k) + "00Z\n";
  second += "2026-12-23T14:05:11.000Z\n";
  dir.write("second.txt", second);
  dir.write("tenths.txt", "0\n.1\n.2\n.3\n.4\n.5\n.6\n.7\n.8\n.9\n1\n");
  const PlainRun tenths = runPlain(dir, "-p h tenths.txt");
  const PlainRun oneSecond = runPlain(dir, "-p h -T x second.txt");
  EXPECT_EQ(plotPart(oneSecond), plotPart(tenths));
  EXPECT_EQ(xPanel(oneSecond), (std::vector<std::string>{"x-min = 2026-12-23", "14:05:10.000Z", "x-max = 2026-12-23",
                                                         "14:05:11.000Z", "n = 11"}));

  std::string years;
  for (int year = 1826; year <= 2026; ++year) years += std::to_string(year) + "-12-23\n";
  dir.write("years.txt", years);
  const PlainRun centuries = runPlain(dir, "-p h -T x --rows=all years.txt");
  EXPECT_EQ(centuries.status, 0) << centuries.errors;
  EXPECT_EQ(xPanel(centuries),
            (std::vector<std::string>{"x-min = 1826-12-23", "", "x-max = 2026-12-23", "", "n = 201"}));
}

TEST(TimeAxis, LeapDaysAndFieldsThatAreNoTime) {
  TempDir dir;
  dir.write("leap.txt", "2024-02-28T12:00Z\n2023-02-29T12:00Z\n2024-02-29T12:00Z\nsoon\n2024-03-01T12:00Z\n");
  const PlainRun leap = runPlain(dir, "-p h -T x leap.txt");
  EXPECT_EQ(leap.status, 0) << leap.errors;
  EXPECT_EQ(xPanel(leap),
            (std::vector<std::string>{"x-min = 2024-02-28", "12:00Z", "x-max = 2024-03-01", "12:00Z", "n = 3"}));
  EXPECT_EQ(leap.errors, "hiscat: leap.txt: line 2: \"2023-02-29T12:00Z\" is no time; 2 rows left out\n");
}

// By columns, a scatter plot of a CSV file's times against its values.
TEST(TimeAxis, ByColumnsOnEitherAxis) {
  TempDir dir;
  dir.write("log.csv", "when,size\n2026-12-23 14:05:10,5\n2026-12-23 14:05:20,7\nlater,9\n2026-12-23 14:06:10,6\n");
  const PlainRun run = runPlain(dir, "-H -d , -c 1,2 -T x log.csv");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(xPanel(run).front(), "x-min = 2026-12-23");
  EXPECT_EQ(panelText(run, 4), "14:05:10Z");
  EXPECT_EQ(panelText(run, 6), "14:06:10Z");
  EXPECT_EQ(panelText(run, 8), "y-min = 5");
  EXPECT_EQ(panelText(run, 10), "y-max = 7");
  EXPECT_EQ(panelText(run, 14), "n = 3");
  EXPECT_EQ(run.errors, "hiscat: log.csv: line 4: \"later\" is no time; 1 row left out\n");
  const PlainRun swapped = runPlain(dir, "-H -d , -c 2,1 -T y log.csv");
  EXPECT_EQ(panelText(swapped, 8), "y-min = 2026-12-23");
  EXPECT_EQ(panelText(swapped, 9), "14:05:10Z");
  // Blanks between the fields: the date and its time of day are one time.
  dir.write("log.txt", "2026-12-23 14:05:10 5\n2026-12-23 14:06:10 7\n");
  const PlainRun blanks = runPlain(dir, "-c 1,3 -T x log.txt");
  EXPECT_EQ(panelText(blanks, 4), "14:05:10Z");
  EXPECT_EQ(panelText(blanks, 6), "14:06:10Z");
  EXPECT_EQ(runPlain(dir, "-p s -T x log.txt").rows, blanks.rows);
}

TEST(TimeAxis, NoTransformForATimeAxis) {
  TempDir dir;
  dir.write("t.txt", "1\n2\n");
  const PlainRun run = runPlain(dir, "-x log -T x t.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "hiscat: --x=log: a time axis takes no transform (--time=x) (see man hiscat)\n");
}

TEST(RealData, ZerosUnderALogGivenOnTheCommandLineAreLeftOut) {
  TempDir dir;
  dir.write("sizes.txt", "0\n10\n100\n0\n-5\n1000\n");
  dir.write("above.txt", "10\n100\n1000\n");
  const PlainRun sizes = runPlain(dir, "-p h -x log sizes.txt");
  EXPECT_EQ(sizes.status, 0);
  EXPECT_EQ(sizes.rows, runPlain(dir, "-p h -x log above.txt").rows);
  EXPECT_EQ(sizes.errors, "hiscat: sizes.txt: 3 rows with x ≤ 0 left out for log(x)\n");
}

// A row left out for the log takes its count with it.
TEST(RealData, ZerosUnderALogWithWeights) {
  TempDir dir;
  dir.write("counted.txt", "3 0\n2 10\n5 100\n");
  const PlainRun run = runPlain(dir, "-p h -c 2 -w 1 -x log counted.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(panelText(run, 14), "n = 7");
  EXPECT_EQ(run.errors, "hiscat: counted.txt: 1 row with x ≤ 0 left out for log(x)\n");
}

// A file big enough to be read in pieces is read by the passes for a time axis.
TEST(TimeAxis, ABigFileOfSecondsIsReadAsTimes) {
  TempDir dir;
  dir.write("big.txt", numberLines(1799117830, 1799117830 + 1700000));
  const PlainRun run = runPlain(dir, "-p h -T x --rows=all big.txt");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(xPanel(run),
            (std::vector<std::string>{"x-min = 2027-01-05", "02:57Z", "x-max = 2027-01-24", "19:10Z", "n = 1700001"}));
}

TEST(RealData, ValuesThatRoundAlikeAreToldSo) {
  TempDir dir;
  dir.write("seconds.txt", numberLines(1799117830, 1799117880));
  const PlainRun seconds = runPlain(dir, "-p h seconds.txt");
  EXPECT_EQ(seconds.status, 2);
  EXPECT_EQ(seconds.errors,
            "hiscat: seconds.txt: all 51 x values round to 1.799118E+09 in 7 digits: try -T x for times (Overflow)\n");
  // From a pipe, and by columns on y.
  const PlainRun piped = runPlain(dir, "-p h -", "UTC0", "cat seconds.txt");
  EXPECT_EQ(piped.errors,
            "hiscat: -: all 51 x values round to 1.799118E+09 in 7 digits: try -T x for times (Overflow)\n");
  dir.write("pairs.txt", "1 1.00000001\n2 1.00000002\n");
  EXPECT_EQ(runPlain(dir, "-c 1,2 pairs.txt").errors,
            "hiscat: pairs.txt: all 2 y values round to 1 in 7 digits: a scatter plot needs y values that differ "
            "(Overflow)\n");
  // Values the same in the file, written two ways, are the same.
  dir.write("same.txt", "1.5\n15E-1\n1.50\n");
  EXPECT_EQ(runPlain(dir, "-p h same.txt").errors,
            "hiscat: same.txt: all 3 x values are 1.5: a histogram needs values that differ (Overflow)\n");
}

TEST(RealData, AByteOrderMarkIsNoData) {
  TempDir dir;
  dir.write("bom.txt",
            "\xEF\xBB\xBF"
            "686\n20899\n123\n");
  dir.write("plain.txt", "686\n20899\n123\n");
  const PlainRun plain = runPlain(dir, "-p h -x log plain.txt");
  for (const std::string args : {"-p h -x log", "-c 1 -x log"}) {
    SCOPED_TRACE(args);
    const PlainRun file = runPlain(dir, args + " bom.txt");
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.errors, "");
    EXPECT_EQ(plotPart(file), plotPart(plain));
    EXPECT_EQ(xPanel(file), (std::vector<std::string>{"x-min = 123", "", "x-max = 20899", "", "n = 3"}));
    const PlainRun pipe = runPlain(dir, args + " -", "UTC0", "cat bom.txt");
    EXPECT_EQ(pipe.rows, file.rows);
    EXPECT_EQ(pipe.errors, "");
  }
}

TEST(RealData, TablesPlotRightWithoutDelimiter) {
  TempDir dir;
  dir.write("t.csv", "Name,Size\nlibfoo 2 runtime,3472\nbar tools,79\nbaz,20899\n");
  const PlainRun csv = runPlain(dir, "-H -c 2 t.csv");
  EXPECT_EQ(xPanel(csv), (std::vector<std::string>{"x-min = 79", "", "x-max = 20899", "", "n = 3"}));
  EXPECT_EQ(csv.errors, "");
  dir.write("euro.csv", "Datum;Betrag\n23.12.2026;1.234,50\n24.12.2026;99,95\n");
  const PlainRun euro = runPlain(dir, "-H --decimal-comma -c 2 euro.csv");
  EXPECT_EQ(xPanel(euro), (std::vector<std::string>{"x-min = 99.95", "", "x-max = 1234.5", "", "n = 2"}));
  EXPECT_EQ(euro.errors, "");
  dir.write("notes.csv", "id,note,size\n1,\"two\nlines\",5\n2,\"x\"y,7\n3,\"open,9\n4,ok,10\n");
  const PlainRun quoted = runPlain(dir, "-H -c 3 notes.csv");
  EXPECT_EQ(xPanel(quoted), (std::vector<std::string>{"x-min = 5", "", "x-max = 7", "", "n = 2"}));
  EXPECT_EQ(quoted.errors,
            "hiscat: notes.csv: line 4: the text after a closing quote was ignored; 1 line so\n"
            "hiscat: notes.csv: line 5: a quote opened here is not closed by the end of the data\n"
            "hiscat: notes.csv: line 5: no field 3; 1 line left out\n");
}

// A line too long met while the separator is looked for, and a quoted
// record over many lines too long: each named by its line.
TEST(RealData, ALineTooLongIsNamedByItsLine) {
  TempDir dir;
  dir.write("long.csv", "a,1\nb,2\nc,3\nd,4\n" + std::string(40000, 'x') + ",5\nf,6\n");
  std::string record = "a,1\n\"b";
  for (int k = 0; k < 4000; ++k) record += "\nxxxxxxxxxx";
  dir.write("record.csv", record + "\",2\n");
  const PlainRun longLine = runPlain(dir, "-c 2 long.csv");
  EXPECT_EQ(longLine.status, 2);
  EXPECT_EQ(longLine.errors, "hiscat: long.csv: line 5: the line is longer than 32767 bytes (String too long)\n");
  EXPECT_EQ(runPlain(dir, "-c 2 record.csv").errors,
            "hiscat: record.csv: line 2: the line is longer than 32767 bytes (String too long)\n");
}

TEST(TimeAxis, TheTableWritesTimes) {
  TempDir dir;
  dir.write("seconds.txt", numberLines(1799117830, 1799117880));
  const PlainRun table = runPlain(dir, "--table -T x seconds.txt");
  EXPECT_EQ(table.status, 0) << table.errors;
  ASSERT_FALSE(table.rows.empty());
  EXPECT_EQ(table.rows.front(), "2027-01-05 02:57:10.000Z\t2027-01-05 02:57:15.000Z\t5");
  EXPECT_EQ(table.rows.back(), "2027-01-05 02:57:55.000Z\t2027-01-05 02:58:00.000Z\t6");
}

}  // namespace
}  // namespace hiscat::e2e
