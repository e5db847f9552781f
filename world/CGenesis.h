#pragma once

// The outdoor terrain generators: each fills the terrain layer (and for most
// grounds the object layer) of a freshly created location with random choices
// drawn from the process-wide qv::CRnd, so that the same state of the generator
// always gives the same location. CGenesis::Start picks the generator by the
// terrain type of the world cell, runs it and deletes it; a generator lives only
// for that call and holds no data.

#include <cstdint>

class CLoc;
struct TWorldLocInfo;

// Terrain ids come in families of three variants; the first id of a family
// selects its generator. Every other id of the terrain table selects the
// default generator.
enum ETerrainType : uint32_t {
    TER_MEADOW = 0,
    TER_DUNGEON = 4,
    TER_FOREST = 6,
    TER_WASTELAND = 12,
    TER_BURNED = 15,
    TER_DESERT = 18,
    TER_SEA = 21,
};

struct TGenesisInfo {
    uint32_t terrain = 0;   // ETerrainType of the world cell
    CLoc* loc = nullptr;    // the location being filled, already sized
    uint8_t density = 0;    // a percentage; read by the wasteland generator only
};

class CGenesis {
public:
    // Creates the location of the world cell (flags generated and loaded), fills
    // it with the generator of the cell's terrain type and marks it outside. An
    // unknown terrain type leaves the location created but empty and throws.
    static void Start(CLoc* loc, TWorldLocInfo* cell);
    // A new generator, owned by the caller. Throws qv::CException "Invalid
    // terrain type." when the type is not below the size of the terrain table.
    static CGenesis* Create(ETerrainType type);

    virtual bool IsOutside() const { return true; }
    virtual void Generate(const TGenesisInfo* info) = 0;
    virtual ~CGenesis() = default;

    // Sets the outside flag when the generator makes open-air locations.
    void SetupFlags(CLoc* loc) const;
};

class CGenesisMeadow : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};

class CGenesisForest : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};

class CGenesisWasteland : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};

class CGenesisBurnedGrounds : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};

class CGenesisDesert : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};

class CGenesisSea : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};

class CGenesisDefault : public CGenesis {
public:
    void Generate(const TGenesisInfo* info) override;
};
