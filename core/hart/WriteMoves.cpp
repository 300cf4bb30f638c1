#include "core/hart/WriteMoves.h"

#include <algorithm>

namespace PandevDtm {

namespace {

constexpr int16_t kWritePvUnits = 44;
constexpr int16_t kWriteRange = 35;
constexpr int16_t kReadSensorLimits = 14;
constexpr int16_t kReadRange = 15;

constexpr WriteMoves::Moved kPvUnitsMove[] = {{"PV_RANGE_UNITS_CODE", kReadRange, kWriteRange},
                                              {"SENSOR_LIMITS_UNITS", kReadSensorLimits, 0}};
constexpr WriteMoves::Moved kRangeMove[] = {{"PV_RANGE_UNITS_CODE", kReadRange, 0},
                                            {"UPPER_RANGE_VALUE", kReadRange, 0},
                                            {"LOWER_RANGE_VALUE", kReadRange, 0}};

struct Row {
    int16_t command;
    bool onlyWhenChanged;
    std::span<const WriteMoves::Moved> moves;
};
constexpr Row kRows[] = {{kWritePvUnits, true, kPvUnitsMove}, {kWriteRange, false, kRangeMove}};

const Row* rowOf(int16_t command) {
    const auto found = std::find_if(std::begin(kRows), std::end(kRows), [command](const Row& row) { return row.command == command; });
    return found != std::end(kRows) ? found : nullptr;
}

} // namespace

std::span<const WriteMoves::Moved> WriteMoves::of(int16_t command) {
    const Row* row = rowOf(command);
    return row ? row->moves : std::span<const Moved>{};
}

bool WriteMoves::movesOnlyWhenChanged(int16_t command) {
    const Row* row = rowOf(command);
    return row && row->onlyWhenChanged;
}

bool WriteMoves::undoes(int16_t mover, int16_t write) {
    const auto moves = of(mover);
    return write != mover &&
           std::any_of(moves.begin(), moves.end(), [write](const Moved& moved) { return moved.writtenBy == write; });
}

std::vector<int16_t> WriteMoves::readsAfter(std::span<const int16_t> commands) {
    std::vector<int16_t> reads;
    for (const int16_t command : commands)
        for (const Moved& moved : of(command))
            if (std::find(reads.begin(), reads.end(), moved.readBy) == reads.end())
                reads.push_back(moved.readBy);
    std::sort(reads.begin(), reads.end());
    return reads;
}

bool WriteMoves::isReadBack(int16_t command) {
    return std::any_of(std::begin(kRows), std::end(kRows), [command](const Row& row) {
        return std::any_of(row.moves.begin(), row.moves.end(), [command](const Moved& moved) { return moved.readBy == command; });
    });
}

} // namespace PandevDtm
