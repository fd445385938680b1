// Figures.h: the figures a benchmark program measured, printed and kept for bench/run's table.
#pragma once

#include <string>
#include <vector>

// Each figure is printed when it is added. With "--figures PATH" on the command line they are
// also appended to PATH, one tab-separated line each (section, figure, subject, value, unit),
// which bench/run turns into its table and JSON.
class Figures {
public:
    // Takes "--figures PATH" out of argv, so the rest can go to other argument parsers.
    Figures(int& argc, char** argv);
    Figures(const Figures&) = delete;
    Figures& operator=(const Figures&) = delete;
    // Writes the file, so a program that ends early still leaves what it measured.
    ~Figures();

    // The file the figures go to; empty when none was given.
    const std::string& path() const { return path_; }

    void add(const std::string& section, const std::string& figure, const std::string& subject,
             double value, const std::string& unit);

private:
    struct Row {
        std::string section, figure, subject, unit;
        double value;
    };
    std::string path_;
    std::vector<Row> rows_;
};

// Prints the build type and the server, so a figure pasted alone still says what it came from.
void printContext(const char* program, const std::string& display);
