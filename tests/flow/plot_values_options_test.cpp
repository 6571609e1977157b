// -a/--axes, --table and --help on the command line, the usage text, and
// the table run on in-memory files.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "flow/command_line.hpp"
#include "flow/histogram_table.hpp"
#include "flow/usage_text.hpp"
#include "support/memory_files.hpp"

namespace hiscat {
namespace {

// Puts the program's name in front of the words, as main would receive them. The argv pointers
// point into words, which is taken by value and so lives until parseCommandLine has returned.
ParsedCommandLine parse(std::vector<std::string> words) {
  std::vector<const char*> argv{"hiscat"};
  for (const auto& word : words) argv.push_back(word.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(PlotValueOptions, AxesAndTableAreFlagsAndTheTableIsAHistogram) {
  // --ax is an unfinished --axes and counts as the option. The plot kind must stay unset: asking
  // for labels chooses no plot.
  for (const auto& words : std::vector<std::vector<std::string>>{{"-a", "f"}, {"--axes", "f"}, {"--ax", "f"}}) {
    const ParsedCommandLine parsed = parse(words);
    ASSERT_TRUE(parsed.commandLine) << words[0];
    EXPECT_TRUE(parsed.commandLine->axes) << words[0];
    EXPECT_FALSE(parsed.commandLine->plotKind) << words[0];
  }
  // --table fixes the plot kind by itself, and -p h may repeat the same choice. The last list
  // mixes it with other options and reads standard input through -.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--table", "f"}, {"--tab", "-p", "h", "f"}, {"--table", "-x", "log", "-c", "2", "-n", "all", "-"}}) {
    const ParsedCommandLine parsed = parse(words);
    ASSERT_TRUE(parsed.commandLine) << parsed.error->line;
    EXPECT_TRUE(parsed.commandLine->table);
    EXPECT_EQ(parsed.commandLine->plotKind, PlotKind::Histogram);
  }
  // -ah is -a and the help screen, as any short cluster.
  EXPECT_TRUE(parse({"-ah"}).commandLine->help);
}

TEST(PlotValueOptions, UsageErrors) {
  struct Case {
    std::vector<std::string> words;
    const char* line;
  };
  // Where a value clashes, the message gives the option's long form, so -y log comes back as
  // --y=log. A repeated option is named as typed, and a second -h is refused although the first
  // already asks for help.
  for (const Case& c : std::vector<Case>{
           {{"--table", "-p", "s", "f"},
            "hiscat: --table writes a histogram's bins, not a scatter plot (see man hiscat)"},
           {{"--table"}, "hiscat: --table needs a file name (or - for standard input) (see man hiscat)"},
           {{"--table", "-y", "log", "f"}, "hiscat: --y=log: a histogram has no y axis (see man hiscat)"},
           {{"--table", "-c", "1,2", "f"},
            "hiscat: --columns=1,2: a histogram reads one column (--columns=N) (see man hiscat)"},
           {{"--table=1", "f"}, "hiscat: option --table takes no value (see man hiscat)"},
           {{"--axes", "--axes", "f"}, "hiscat: option --axes given twice (see man hiscat)"},
           {{"-h", "-h", "x"}, "hiscat: option -h given twice (see man hiscat)"},
       }) {
    const ParsedCommandLine parsed = parse(c.words);
    ASSERT_TRUE(parsed.error) << c.line;
    EXPECT_EQ(parsed.error->line, c.line);
  }
}

TEST(UsageText, NamesEveryLongOptionInLinesOfAtMost80) {
  const std::string text = usageText();
  for (const std::string& name : longOptionNames()) EXPECT_NE(text.find(name), std::string::npos) << name;
  // rfind from position 0 can match only at the start, so this asks whether the text begins with
  // these words.
  EXPECT_EQ(text.rfind("Usage: hiscat ", 0), 0u);
  EXPECT_NE(text.find("man hiscat"), std::string::npos);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// --table goes first and the file last, with the options between them. value() throws when the
// words are refused, so a mistake in a test's options cannot pass for a result of the table.
CommandLine tableOf(const std::string& file, std::vector<std::string> options = {}) {
  options.insert(options.begin(), "--table");
  options.push_back(file);
  return parse(options).commandLine.value();
}

TEST(HistogramTable, ALineABinWithTheEdgesAndCounts) {
  testing::MemoryFiles files;
  // Eleven values from 0 to 10 give ten bins of width 1; 9 and 10 share the last one, so the
  // counts add up to 11.
  files.add("d.txt", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
  const TableRun run = runHistogramTable(files, tableOf("d.txt"), NameEncoding::CodePage);
  EXPECT_EQ(run.status, 0);
  // A value on an edge is in the bin above it; the largest in the last bin.
  EXPECT_EQ(run.table, "0\t1\t1\n1\t2\t1\n2\t3\t1\n3\t4\t1\n4\t5\t1\n5\t6\t1\n6\t7\t1\n7\t8\t1\n8\t9\t1\n9\t10\t2\n");
  EXPECT_TRUE(run.errorLines.empty());
}

TEST(HistogramTable, AFailureIsTheHistogramsStatusAndLineWithoutATable) {
  testing::MemoryFiles files;
  files.add("flat.txt", "5\n5\n5\n").add("zero.txt", "0\n1\n");
  struct Case {
    CommandLine line;
    const char* error;
  };
  // Three equal values leave a range of zero width, which cannot be divided into bins. In the
  // second file the 0 has no logarithm.
  for (const Case& c : std::vector<Case>{
           {tableOf("flat.txt"),
            "hiscat: flat.txt: all 3 x values are 5: a histogram needs values that differ (Overflow)"},
           {tableOf("zero.txt", {"-x", "log"}),
            "hiscat: zero.txt: --x=log needs every x value above 0; the smallest is 0"},
       }) {
    const TableRun run = runHistogramTable(files, c.line, NameEncoding::CodePage);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.table, "");
    ASSERT_EQ(run.errorLines.size(), 1u);
    EXPECT_EQ(run.errorLines[0], c.error);
  }
}

TEST(HistogramTable, TheDataNotesFollowAsAfterAPlot) {
  testing::MemoryFiles files;
  files.add("n.txt", "1\n2\n\n3\n");
  const TableRun run = runHistogramTable(files, tableOf("n.txt"), NameEncoding::CodePage);
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.errorLines.size(), 1u);
  EXPECT_NE(run.errorLines[0].find("line 4: not read"), std::string::npos) << run.errorLines[0];
}

}  // namespace
}  // namespace hiscat
