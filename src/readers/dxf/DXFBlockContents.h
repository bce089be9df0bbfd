#pragma once

#include "readers/dxf/DXFEntity.h"

#include <memory>
#include <vector>

/// Copies of one block's records in file order: the block header first,
/// then its entities (nested INSERTs included). Owned by the importer; an
/// INSERT draws temporary copies of them, so they never change.
class tDXFBlockContents
{
public:
    void Append(std::unique_ptr<tDXFEntity> record) { m_records.push_back(std::move(record)); }
    [[nodiscard]] const std::vector<std::unique_ptr<tDXFEntity>>& GetRecords() const
    {
        return m_records;
    }

private:
    std::vector<std::unique_ptr<tDXFEntity>> m_records;
};
